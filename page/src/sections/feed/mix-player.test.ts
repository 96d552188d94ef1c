import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FeedItem } from "./feed-item";
import { createMixPlayer, MIX_START_LIMIT_MS, type MixPlaybackState } from "./mix-player";

const item = (id: string, audio = true): FeedItem => ({
  id,
  title: `Mix ${id}`,
  url: `https://sc.example/${id}`,
  audioUrl: audio ? `http://127.0.0.1:9/${id}.mp3` : undefined,
  duration: "",
  publishedAt: "",
});

function setUp(play: () => Promise<void> = () => new Promise(() => {})) {
  const elements: HTMLAudioElement[] = [];
  const states: MixPlaybackState[] = [];
  const stopLiveStream = vi.fn();
  const player = createMixPlayer({
    onChange: (state) => states.push(state),
    volume: () => 0.4,
    stopLiveStream,
    createAudio: (url) => {
      const element = document.createElement("audio");
      element.src = url;
      element.load = vi.fn();
      element.pause = vi.fn();
      element.play = vi.fn(play);
      elements.push(element);
      return element;
    },
  });
  return { player, elements, states, stopLiveStream };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("mix player", () => {
  it("stops the live stream, starts at the stream's volume, then plays and follows it", () => {
    const { player, elements, stopLiveStream } = setUp();
    player.playOrStop(item("a"));
    expect(stopLiveStream).toHaveBeenCalledTimes(1);
    expect(player.state()).toEqual({ loadingMix: "a", playingMix: null, mixError: null });
    expect(elements[0].volume).toBe(0.4);
    elements[0].dispatchEvent(new Event("playing"));
    expect(player.state()).toEqual({ loadingMix: null, playingMix: "a", mixError: null });
    player.setVolume(0.7);
    expect(elements[0].volume).toBe(0.7);
    vi.advanceTimersByTime(MIX_START_LIMIT_MS);
    expect(player.state().mixError).toBeNull();
  });

  it("a second item chosen while the first loads starts without any error from the first", () => {
    const { player, elements } = setUp();
    player.playOrStop(item("a"));
    player.playOrStop(item("b"));
    elements[0].dispatchEvent(new Event("error"));
    vi.advanceTimersByTime(MIX_START_LIMIT_MS - 1);
    expect(elements[0].hasAttribute("src")).toBe(false);
    expect(player.state()).toEqual({ loadingMix: "b", playingMix: null, mixError: null });
  });

  it("gives up after the start limit with the error and a released element", () => {
    const { player, elements } = setUp();
    player.playOrStop(item("a"));
    vi.advanceTimersByTime(MIX_START_LIMIT_MS);
    expect(player.state()).toEqual({
      loadingMix: null,
      playingMix: null,
      mixError: "Unable to play this SoundCloud mix.",
    });
    expect(elements[0].hasAttribute("src")).toBe(false);
  });

  it("a refused play shows the error; the next start clears it", async () => {
    const { player } = setUp(() => Promise.reject(new DOMException("no", "NotAllowedError")));
    player.playOrStop(item("a"));
    await vi.runAllTimersAsync();
    expect(player.state().mixError).toBe("Unable to play this SoundCloud mix.");
    player.playOrStop(item("b"));
    expect(player.state().mixError).toBeNull();
  });

  it("an item without audio only sets its error; pressing the playing item stops it", () => {
    const { player, elements, stopLiveStream } = setUp();
    player.playOrStop(item("x", false));
    expect(player.state()).toEqual({
      loadingMix: null,
      playingMix: null,
      mixError: "Mix audio unavailable.",
    });
    expect(stopLiveStream).not.toHaveBeenCalled();
    player.playOrStop(item("a"));
    elements[0].dispatchEvent(new Event("playing"));
    player.playOrStop(item("a"));
    expect(player.state()).toEqual({ loadingMix: null, playingMix: null, mixError: null });
    expect(stopLiveStream).toHaveBeenCalledTimes(1);
  });

  it("the end of the audio stops the mix without an error", () => {
    const { player, elements } = setUp();
    player.playOrStop(item("a"));
    elements[0].dispatchEvent(new Event("playing"));
    elements[0].dispatchEvent(new Event("ended"));
    expect(player.state()).toEqual({ loadingMix: null, playingMix: null, mixError: null });
  });
});
