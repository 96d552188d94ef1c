import type { Track } from "../now-playing/track";

export type LiveStreamStatus = "idle" | "connecting" | "buffering" | "live" | "reconnecting";

/** What the live stream engine hands the page's frame: exactly these thirteen keys. */
export interface LiveStreamState {
  analyser: AnalyserNode | null;
  error: string | null;
  isLoading: boolean;
  isPlaying: boolean;
  nextTrack: Track;
  refreshMetadata: () => Promise<void>;
  setVolume: (value: number | ((current: number) => number)) => void;
  shouldPlay: boolean;
  status: LiveStreamStatus;
  stop: () => void;
  toggle: () => void;
  track: Track;
  volume: number;
}

export const LIVE_STREAM_ERROR = "Unable to connect to the live stream.";
export const DEFAULT_VOLUME = 0.72;
