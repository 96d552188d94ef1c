import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost, type FakeHost } from "../testing/fake-host";
import { createTrackNotifier } from "./track-notifier";

const GRANTED = "plugin:notification|is_permission_granted";
const REQUEST = "plugin:notification|request_permission";
const NOTIFY = "plugin:notification|notify";

const track = (id: string) => ({ id, title: `Title ${id}`, artist: `Artist ${id}` });

function hostAnswering(granted: boolean | null, requestAnswer: string): FakeHost {
  const host = installFakeHost();
  host.replies.set(GRANTED, () => granted);
  host.replies.set(REQUEST, () => requestAnswer);
  return host;
}

afterEach(() => removeFakeHost());

describe("track notifier", () => {
  it("posts the title as heading and the artist as text when permission is granted", async () => {
    const host = hostAnswering(true, "granted");
    const notify = createTrackNotifier();
    await notify(track("a"));
    expect(host.commands(REQUEST)).toHaveLength(0);
    expect(host.commands(NOTIFY)).toEqual([{ title: "Title a", body: "Artist a" }]);
  });

  it("asks once; a refusal is final for the run", async () => {
    const host = hostAnswering(false, "denied");
    const notify = createTrackNotifier();
    await notify(track("a"));
    await notify(track("b"));
    expect(host.commands(REQUEST)).toHaveLength(1);
    expect(host.commands(NOTIFY)).toHaveLength(0);
  });

  it("never asks twice for two tracks in quick succession", async () => {
    const host = hostAnswering(false, "granted");
    const notify = createTrackNotifier();
    await Promise.all([notify(track("a")), notify(track("b"))]);
    expect(host.commands(REQUEST)).toHaveLength(1);
    expect(host.commands(NOTIFY).length).toBeGreaterThanOrEqual(1);
  });

  it("after a granted request posts without asking the host again", async () => {
    const host = hostAnswering(null, "granted");
    const notify = createTrackNotifier();
    await notify(track("a"));
    await notify(track("b"));
    expect(host.commands(GRANTED)).toHaveLength(1);
    expect(host.commands(NOTIFY).map((args) => args.title)).toEqual(["Title a", "Title b"]);
  });

  it("a 'prompt' answer leaves permission undecided and posts nothing", async () => {
    const host = hostAnswering(false, "prompt");
    const notify = createTrackNotifier();
    await notify(track("a"));
    await notify(track("b"));
    expect(host.commands(GRANTED)).toHaveLength(2);
    expect(host.commands(REQUEST)).toHaveLength(1);
    expect(host.commands(NOTIFY)).toHaveLength(0);
  });

  it("announces nothing for the fallback track or outside the host", async () => {
    const host = hostAnswering(true, "granted");
    const notify = createTrackNotifier();
    await notify(track("vlm-live"));
    removeFakeHost();
    const load = vi.fn();
    await createTrackNotifier(load)(track("a"));
    expect(host.calls).toEqual([]);
    expect(load).not.toHaveBeenCalled();
  });
});
