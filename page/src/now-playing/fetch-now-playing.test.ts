import { afterEach, describe, expect, it, vi } from "vitest";
import { NOW_PLAYING_URL } from "../config/page-config";
import { fetchNowPlayingState } from "./fetch-now-playing";
import { fallbackNextTrack } from "./track";

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__VLM_HOST__;
  delete window.__VLM_EARLY_NOW_PLAYING__;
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

  it("takes the early request's answer once, then asks the host again", async () => {
    const early = { track: { id: "early" }, nextTrack: { id: "n" } };
    const later = { track: { id: "later" }, nextTrack: { id: "n" } };
    const invoke = vi.fn(async () => later);
    window.__VLM_HOST__ = { invoke, listen: () => 1, unlisten: () => {} };
    window.__VLM_EARLY_NOW_PLAYING__ = Promise.resolve(early);
    await expect(fetchNowPlayingState()).resolves.toBe(early);
    expect(invoke).not.toHaveBeenCalled();
    await expect(fetchNowPlayingState()).resolves.toBe(later);
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("passes on an early request's failure to the first caller only", async () => {
    const invoke = vi.fn(async () => ({ track: { id: "h" }, nextTrack: { id: "n" } }));
    window.__VLM_HOST__ = { invoke, listen: () => 1, unlisten: () => {} };
    window.__VLM_EARLY_NOW_PLAYING__ = Promise.reject("Now playing is unavailable.");
    await expect(fetchNowPlayingState()).rejects.toBe("Now playing is unavailable.");
    await expect(fetchNowPlayingState()).resolves.toMatchObject({ track: { id: "h" } });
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
