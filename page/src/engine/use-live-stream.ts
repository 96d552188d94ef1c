// Adapts the live stream engine to React: one engine per mounted shell, a re-render on each
// change it publishes, and a full teardown when the shell goes away.
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { fallbackNextTrack, fallbackTrack } from "../now-playing/track";
import { browserDeps, type EngineDeps } from "./engine-deps";
import { createLiveStreamEngine, type LiveStreamEngine } from "./live-stream-engine";
import { DEFAULT_VOLUME, type LiveStreamState } from "./live-stream-types";

// What the shell sees during the first render, before the engine exists.
const BEFORE_MOUNT: LiveStreamState = {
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

export function useLiveStream(makeDeps: () => EngineDeps = browserDeps): LiveStreamState {
  const [engine, setEngine] = useState<LiveStreamEngine | null>(null);

  useEffect(() => {
    // Created in the effect, not during render, so a render that React throws away never
    // leaves an engine with a running refresh timer behind.
    const created = createLiveStreamEngine(makeDeps());
    setEngine(created);
    return () => {
      created.dispose();
      setEngine((current) => (current === created ? null : current));
    };
    // One engine for the life of the mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const subscribe = useCallback(
    (listener: () => void) => (engine ? engine.subscribe(listener) : () => {}),
    [engine],
  );
  const getState = useCallback(() => (engine ? engine.getState() : BEFORE_MOUNT), [engine]);
  return useSyncExternalStore(subscribe, getState, getState);
}
