import { afterEach, describe, expect, it, vi } from "vitest";
import { NOW_PLAYING_URL } from "../config/page-config";
import { fetchNowPlayingState } from "./fetch-now-playing";
import { fallbackNextTrack } from "./track";

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__VLM_HOST__;
});

describe("fetchNowPlayingState", () => {
  it("asks the host when it is there", async () => {
    const state = { track: { id: "h" }, nextTrack: { id: "n" } };
    const invoke = vi.fn(async () => state);
    window.__VLM_HOST__ = { invoke, listen: () => 1, unlisten: () => {} };
    const fetchSpy = vi.fn();
    vi.stubGlobal("fetch", fetchSpy);
    await expect(fetchNowPlayingState()).resolves.toBe(state);
    expect(invoke).toHaveBeenCalledWith("fetch_now_playing", {});
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("fetches the station itself without the host, uncached", async () => {
    const body = { now_playing: { song: { id: "s", artist: "A", title: "T" } } };
    const fetchSpy = vi.fn(async () => new Response(JSON.stringify(body)));
    vi.stubGlobal("fetch", fetchSpy);
    await expect(fetchNowPlayingState()).resolves.toEqual({
      track: { id: "s", artist: "A", title: "T" },
      nextTrack: fallbackNextTrack(),
    });
    expect(fetchSpy).toHaveBeenCalledWith(NOW_PLAYING_URL, { cache: "no-store" });
  });

  it.each([
    [
      "a failed status",
      () => new Response("busy", { status: 503 }),
      "Now playing request failed: 503",
    ],
    ["an HTML body", () => new Response("<html></html>"), /JSON/],
  ])("rejects on %s", async (_name, respond, message) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => respond()),
    );
    await expect(fetchNowPlayingState()).rejects.toThrow(message);
  });
});
