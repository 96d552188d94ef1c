// A bare page holding one live stream engine, driven by the browser tests and the bench
// through `window.vlmHarness`. Never part of the player itself.
import { createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { browserDeps } from "../../src/engine/engine-deps";
import { createLiveStreamEngine } from "../../src/engine/live-stream-engine";
import { Waveform } from "../../src/waveform/waveform";
import { drawWaveform } from "../../src/waveform/waveform-draw";
import {
  canvasSize,
  createWaveformState,
  processFrame,
  type AnalyserSource,
} from "../../src/waveform/waveform-math";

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
// Each start attempt adds its own audio element: their arrival times are the attempts' starts.
const attemptsAt: number[] = [];
new MutationObserver((records) => {
  for (const record of records) {
    for (const node of record.addedNodes) {
      if (node instanceof HTMLAudioElement) attemptsAt.push(performance.now());
    }
  }
}).observe(document.body, { childList: true });
// Media events do not bubble; the capture phase still sees them on their way down.
document.addEventListener("playing", () => playingAt.push(performance.now()), true);

let waveformRoot: Root | null = null;

function renderWaveform() {
  if (!waveformRoot) return;
  const { isPlaying, analyser } = engine.getState();
  waveformRoot.render(createElement(Waveform, { active: isPlaying, analyser }));
}
engine.subscribe(renderWaveform);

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
  setVolume(value: number) {
    engine.getState().setVolume(value);
  },
  /**
   * Median over `ms` of the analyser's root mean square level, read every 50 ms, or null. The
   * median keeps a short stall on a loaded machine from passing for a change of level.
   */
  async analyserLevel(ms: number): Promise<number | null> {
    const analyser = engine.getState().analyser;
    if (!analyser) return null;
    const samples = new Float32Array(analyser.fftSize);
    const levels: number[] = [];
    for (const end = performance.now() + ms; performance.now() < end;) {
      analyser.getFloatTimeDomainData(samples);
      levels.push(
        Math.sqrt(samples.reduce((sum, value) => sum + value * value, 0) / samples.length),
      );
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    levels.sort((a, b) => a - b);
    return levels[Math.floor(levels.length / 2)];
  },
  timings() {
    const live = statuses.find((mark) => mark.status === "live" && mark.at >= pressedAt);
    const playing = playingAt.find((at) => at >= pressedAt);
    return {
      toPlaying: playing === undefined ? null : playing - pressedAt,
      toLive: live === undefined ? null : live.at - pressedAt,
    };
  },
  /** Shows one full-size waveform fed by the engine, the only moving thing on this page. */
  showWaveform() {
    if (waveformRoot) return;
    const box = document.createElement("div");
    document.body.appendChild(box);
    waveformRoot = createRoot(box);
    renderWaveform();
  },
  removeWaveform() {
    waveformRoot?.unmount();
    waveformRoot = null;
  },
  /**
   * Mean script time of one processed waveform frame (maths and drawing calls) on a canvas of
   * the full view's size, fed by the live analyser when there is one, else by noise.
   */
  waveformFrameCost(frames: number): { meanMs: number; withAnalyser: boolean } {
    const canvas = document.createElement("canvas");
    const size = canvasSize(380, 44, window.devicePixelRatio);
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d", { alpha: true })!;
    context.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
    const live = engine.getState().analyser;
    const noise: AnalyserSource = {
      fftSize: 1024,
      frequencyBinCount: 512,
      context: { sampleRate: 48000 },
      getByteTimeDomainData: (target) =>
        target.forEach((_, i) => (target[i] = 96 + ((i * 37) % 64))),
      getByteFrequencyData: (target) => target.forEach((_, i) => (target[i] = (i * 13) % 200)),
    };
    const inputs = { active: true, analyser: live ?? noise, compact: false };
    const state = createWaveformState();
    const started = performance.now();
    for (let frame = 1; frame <= frames; frame += 1) {
      processFrame(state, inputs, frame * 40, 44);
      drawWaveform(context, state, 380, 44);
    }
    return { meanMs: (performance.now() - started) / frames, withAnalyser: live !== null };
  },
  statuses: () => statuses.map((mark) => mark.status),
  /** The statuses with the page-clock time each began. */
  statusMarks: () => statuses.map((mark) => ({ ...mark })),
  attemptsAt: () => [...attemptsAt],
  /** What the system does when the network comes back; answers the moment it did. */
  networkReturns() {
    window.dispatchEvent(new Event("online"));
    return performance.now();
  },
  warnings: () => [...warnings],
};

declare global {
  interface Window {
    vlmHarness: typeof harness;
  }
}
window.vlmHarness = harness;
