// A controllable stand-in for the live stream engine hook: tests change its state and watch
// the calls the frame makes. Frame tests mock the engine module with `useFakeLiveStream`.
import { useSyncExternalStore } from "react";
import { vi } from "vitest";
import { DEFAULT_VOLUME, type LiveStreamState } from "../engine/live-stream-types";
import { fallbackNextTrack, fallbackTrack } from "../now-playing/track";

type EngineData = Omit<LiveStreamState, "refreshMetadata" | "setVolume" | "stop" | "toggle">;

function initialData(): EngineData {
  return {
    analyser: null,
    error: null,
    isLoading: false,
    isPlaying: false,
    nextTrack: fallbackNextTrack(),
    shouldPlay: false,
    status: "idle",
    track: fallbackTrack(),
    volume: DEFAULT_VOLUME,
  };
}

let data = initialData();
let snapshot: LiveStreamState;
const listeners = new Set<() => void>();

function publish(next: Partial<EngineData>) {
  data = { ...data, ...next };
  snapshot = { ...data, ...operations };
  listeners.forEach((listener) => listener());
}

const operations = {
  refreshMetadata: vi.fn(async () => {}),
  setVolume: vi.fn((value: number | ((current: number) => number)) => {
    publish({ volume: typeof value === "function" ? value(data.volume) : value });
  }),
  stop: vi.fn(() => publish({ shouldPlay: false, isPlaying: false, status: "idle" })),
  toggle: vi.fn(),
};

snapshot = { ...data, ...operations };

// The restart after a wake-up is no part of the state the frame renders from.
const resume = vi.fn();

export const fakeEngine = {
  operations,
  resume,
  set(next: Partial<EngineData>) {
    publish(next);
  },
  get volume() {
    return data.volume;
  },
  reset() {
    Object.values(operations).forEach((operation) => operation.mockClear());
    resume.mockClear();
    publish(initialData());
  },
};

export function useFakeResumableLiveStream(): [LiveStreamState, () => void] {
  return [useFakeLiveStream(), resume];
}

export function useFakeLiveStream(): LiveStreamState {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => snapshot,
  );
}
