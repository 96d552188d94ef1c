// Interim: the engine module replaces this with the real live stream engine.
import { fallbackNextTrack, fallbackTrack } from "../now-playing/track";
import { DEFAULT_VOLUME, type LiveStreamState } from "./live-stream-types";

export function useLiveStream(): LiveStreamState {
  return {
    analyser: null,
    error: null,
    isLoading: false,
    isPlaying: false,
    nextTrack: fallbackNextTrack(),
    refreshMetadata: async () => {},
    setVolume: () => {},
    shouldPlay: false,
    status: "idle",
    stop: () => {},
    toggle: () => {},
    track: fallbackTrack(),
    volume: DEFAULT_VOLUME,
  };
}
