// Adapts the live stream engine to React: one engine per mounted frame, a re-render on each
// change it publishes, and a full teardown when the frame goes away.
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { fallbackNextTrack, fallbackTrack } from "../now-playing/track";
import { browserDeps, type EngineDeps } from "./engine-deps";
import { createLiveStreamEngine, type LiveStreamEngine } from "./live-stream-engine";
import { DEFAULT_VOLUME, type LiveStreamState } from "./live-stream-types";

type EngineCall = (engine: LiveStreamEngine) => void;

/** Runs calls on the engine once it exists; calls made before that wait, in order. */
class EarlyCalls {
  private engine: LiveStreamEngine | null = null;
  private readonly queue: EngineCall[] = [];

  run(call: EngineCall): void {
    if (this.engine) call(this.engine);
    else this.queue.push(call);
  }

  attach(engine: LiveStreamEngine | null): void {
    this.engine = engine;
    if (engine) for (const call of this.queue.splice(0)) call(engine);
  }
}

/**
 * What the frame sees before the engine exists (the first render, and until the effect that
 * creates it has re-rendered). Host events can reach these operations in that time (a tray
 * "Play", a volume from the menu): they are kept and handed to the engine, never dropped.
 */
function stateBeforeEngine(calls: EarlyCalls): LiveStreamState {
  return {
    analyser: null,
    error: null,
    isLoading: false,
    isPlaying: false,
    nextTrack: fallbackNextTrack(),
    refreshMetadata: async () => {},
    setVolume: (value) => calls.run((engine) => engine.setVolume(value)),
    shouldPlay: false,
    status: "idle",
    stop: () => calls.run((engine) => engine.stop()),
    toggle: () => calls.run((engine) => engine.toggle()),
    track: fallbackTrack(),
    volume: DEFAULT_VOLUME,
  };
}

/** The engine's state, and the call that restarts a wanted stream after the machine woke. */
export function useResumableLiveStream(
  makeDeps: () => EngineDeps = browserDeps,
): [LiveStreamState, () => void] {
  const [engine, setEngine] = useState<LiveStreamEngine | null>(null);
  const [early] = useState(() => {
    const calls = new EarlyCalls();
    return { calls, state: stateBeforeEngine(calls) };
  });

  useEffect(() => {
    // Created in the effect, not during render, so a render that React throws away never
    // leaves an engine with a running refresh timer behind.
    const created = createLiveStreamEngine(makeDeps());
    early.calls.attach(created);
    setEngine(created);
    return () => {
      early.calls.attach(null);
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
  const getState = useCallback(() => (engine ? engine.getState() : early.state), [engine, early]);
  const resume = useCallback(() => early.calls.run((created) => created.resume()), [early]);
  return [useSyncExternalStore(subscribe, getState, getState), resume];
}

export function useLiveStream(makeDeps: () => EngineDeps = browserDeps): LiveStreamState {
  return useResumableLiveStream(makeDeps)[0];
}
