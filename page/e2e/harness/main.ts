// A bare page holding one live stream engine, driven by the browser tests and the bench
// through `window.vlmHarness`. Never part of the player itself.
import { browserDeps } from "../../src/engine/engine-deps";
import { createLiveStreamEngine } from "../../src/engine/live-stream-engine";

interface StatusMark {
  status: string;
  at: number;
}

const deps = browserDeps();
const warnings: string[] = [];
const statuses: StatusMark[] = [];
const playingAt: number[] = [];
let pressedAt = 0;

const engine = createLiveStreamEngine({
  ...deps,
  logger: {
    warn(message, failure) {
      warnings.push(message);
      deps.logger.warn(message, failure);
    },
  },
});

engine.subscribe(() => {
  const { status } = engine.getState();
  if (statuses.at(-1)?.status !== status) statuses.push({ status, at: performance.now() });
});
// Media events do not bubble; the capture phase still sees them on their way down.
document.addEventListener("playing", () => playingAt.push(performance.now()), true);

function firstAudio(): HTMLAudioElement | null {
  return document.querySelector("audio");
}

const harness = {
  press() {
    pressedAt = performance.now();
    engine.getState().toggle();
  },
  state() {
    const { status, isPlaying, isLoading, error, shouldPlay, volume, track } = engine.getState();
    return { status, isPlaying, isLoading, error, shouldPlay, volume, trackId: track.id };
  },
  audio() {
    const audio = firstAudio();
    return {
      count: document.querySelectorAll("audio").length,
      currentTime: audio?.currentTime ?? null,
      src: audio?.src ?? null,
      paused: audio?.paused ?? null,
    };
  },
  /** Largest distance of the analyser's time-domain bytes from silence (128), or null. */
  analyserPeak(): number | null {
    const analyser = engine.getState().analyser;
    if (!analyser) return null;
    const samples = new Uint8Array(analyser.fftSize);
    analyser.getByteTimeDomainData(samples);
    return samples.reduce((peak, byte) => Math.max(peak, Math.abs(byte - 128)), 0);
  },
  timings() {
    const live = statuses.find((mark) => mark.status === "live" && mark.at >= pressedAt);
    const playing = playingAt.find((at) => at >= pressedAt);
    return {
      toPlaying: playing === undefined ? null : playing - pressedAt,
      toLive: live === undefined ? null : live.at - pressedAt,
    };
  },
  statuses: () => statuses.map((mark) => mark.status),
  warnings: () => [...warnings],
};

declare global {
  interface Window {
    vlmHarness: typeof harness;
  }
}
window.vlmHarness = harness;
