// The listener's volume inside an audio graph. Once an element feeds createMediaElementSource,
// WebKitGTK no longer applies the element's own volume to what reaches the sound card, so a
// graph that plays an element must carry the volume itself, in a gain node.
import type { GainNodeLike } from "./engine-deps";

interface GraphNode {
  connect(destination: unknown): unknown;
}

interface GainFactory {
  readonly destination: unknown;
  createGain(): GainNodeLike;
}

/**
 * Routes `tap` to the context's output through a gain node set to `volume` and answers the
 * node. Whatever reads `tap` (an analyser) sees the stream at its own level, not the
 * listener's volume.
 */
export function connectThroughVolume(
  context: GainFactory,
  tap: GraphNode,
  volume: number,
): GainNodeLike {
  const gain = context.createGain();
  setGraphVolume(gain, volume);
  tap.connect(gain);
  gain.connect(context.destination);
  return gain;
}

/** Sets the gain to `volume`; 0 is silence. Values outside 0..1 are held at the ends. */
export function setGraphVolume(gain: GainNodeLike, volume: number): void {
  gain.gain.value = Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 1;
}
