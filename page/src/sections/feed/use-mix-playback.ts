// Adapts the mix player to React: one player for the frame's life, stopped when it goes.
import { useEffect, useRef, useState } from "react";
import type { LiveStreamState } from "../../engine/live-stream-types";
import { createMixPlayer, IDLE_MIX_PLAYBACK, type MixPlayer } from "./mix-player";

export function useMixPlayback(engine: Pick<LiveStreamState, "volume" | "stop">) {
  const [state, setState] = useState(IDLE_MIX_PLAYBACK);
  const engineRef = useRef(engine);
  useEffect(() => {
    engineRef.current = engine;
  });

  const playerRef = useRef<MixPlayer | null>(null);
  if (playerRef.current === null) {
    playerRef.current = createMixPlayer({
      onChange: setState,
      volume: () => engineRef.current.volume,
      stopLiveStream: () => engineRef.current.stop(),
    });
  }
  const player = playerRef.current;

  useEffect(() => {
    player.setVolume(engine.volume);
  }, [player, engine.volume]);

  useEffect(() => () => player.stopMix(), [player]);

  return { ...state, playOrStop: player.playOrStop, stopMix: player.stopMix };
}
