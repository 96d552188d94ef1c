// Drives one waveform canvas: sizes it to its box, processes at most 30 frames a second (the
// settled idle ripple is drawn at 5, moving at the same speed) and sleeps while the document
// is hidden, where nobody sees the line but rasterising it would still cost a share of a core.
import { drawWaveform, type GlowLayer, type WaveformContext } from "./waveform-draw";
import { glowBitmapSize } from "./waveform-glow";
import {
  IDLE_DRAW_INTERVAL_MS,
  canvasSize,
  catchUpIdle,
  isSettledIdle,
  processFrame,
  type FrameInputs,
  type WaveformState,
} from "./waveform-math";

export interface LoopEnvironment {
  requestFrame(callback: (time: number) => void): number;
  cancelFrame(id: number): void;
  setTimer(callback: () => void, ms: number): number;
  clearTimer(id: number): void;
  devicePixelRatio(): number | undefined;
  isHidden(): boolean;
  onVisibilityChange(listener: () => void): () => void;
  /** A canvas outside the page for the glow's bitmap; null where there is none. */
  createCanvas(): CanvasLike | null;
  /** Reports the box's layout size now and on every change; answers the way to stop. */
  watchSize(box: Element, listener: (width: number, height: number) => void): () => void;
}

export interface CanvasLike {
  width: number;
  height: number;
  getContext(kind: "2d", options: { alpha: boolean }): unknown;
}

export interface LoopTarget {
  box: Element;
  canvas: CanvasLike;
  state: WaveformState;
  inputs: FrameInputs;
}

type TransformingContext = WaveformContext & Pick<CanvasRenderingContext2D, "setTransform">;

/** Starts the frame loop and the size watch; the answer stops both. */
export function startWaveformLoop(target: LoopTarget, env: LoopEnvironment): () => void {
  const { box, canvas, state, inputs } = target;
  const context = canvas.getContext("2d", { alpha: true }) as TransformingContext | null;
  const glowCanvas = context ? env.createCanvas() : null;
  const glowContext = glowCanvas?.getContext("2d", { alpha: true }) as GlowLayer["context"] | null;
  const glow =
    glowCanvas && glowContext
      ? ({ canvas: glowCanvas, context: glowContext } as unknown as GlowLayer)
      : null;
  const size = { width: 0, height: 0, ratio: 1 };
  let frameId: number | null = null;
  let timerId: number | null = null;
  let stopped = false;

  const resize = (width: number, height: number) => {
    const backing = canvasSize(width, height, env.devicePixelRatio());
    size.width = width;
    size.height = height;
    size.ratio = backing.ratio;
    canvas.width = backing.width;
    canvas.height = backing.height;
    context?.setTransform(backing.ratio, 0, 0, backing.ratio, 0, 0);
    if (glowCanvas) Object.assign(glowCanvas, glowBitmapSize(backing.width, backing.height));
  };

  const frame = (time: number) => {
    frameId = null;
    if (stopped) return;
    const idle = isSettledIdle(state, inputs, size.height);
    const ran = idle
      ? catchUpIdle(state, inputs, time, size.height)
      : processFrame(state, inputs, time, size.height);
    if (ran && context) drawWaveform(context, state, size.width, size.height, glow, size.ratio);
    schedule(idle);
  };

  const schedule = (idle = false) => {
    if (stopped || frameId !== null || timerId !== null || env.isHidden()) return;
    if (!idle) {
      frameId = env.requestFrame(frame);
      return;
    }
    // A timer, not a run of skipped frames: while a frame is asked for, the display keeps
    // ticking for the page sixty times a second.
    timerId = env.setTimer(() => {
      timerId = null;
      schedule();
    }, IDLE_DRAW_INTERVAL_MS);
  };

  const pause = () => {
    if (frameId !== null) env.cancelFrame(frameId);
    if (timerId !== null) env.clearTimer(timerId);
    frameId = null;
    timerId = null;
  };

  const stopWatchingSize = env.watchSize(box, resize);
  const stopWatchingVisibility = env.onVisibilityChange(() =>
    env.isHidden() ? pause() : schedule(),
  );
  schedule();

  return () => {
    stopped = true;
    pause();
    stopWatchingSize();
    stopWatchingVisibility();
  };
}

export function browserLoopEnvironment(): LoopEnvironment {
  return {
    requestFrame: (callback) => window.requestAnimationFrame(callback),
    cancelFrame: (id) => window.cancelAnimationFrame(id),
    setTimer: (callback, ms) => window.setTimeout(callback, ms),
    clearTimer: (id) => window.clearTimeout(id),
    devicePixelRatio: () => window.devicePixelRatio,
    createCanvas: () => document.createElement("canvas"),
    isHidden: () => document.hidden,
    onVisibilityChange: (listener) => {
      document.addEventListener("visibilitychange", listener);
      return () => document.removeEventListener("visibilitychange", listener);
    },
    watchSize: (box, listener) => {
      // The layout size, not getBoundingClientRect: the view's entry animation scales the
      // box, and a canvas sized mid-animation would stay small (a transform ends without any
      // resize to report).
      const measure = () => {
        const { clientWidth, clientHeight } = box;
        listener(clientWidth, clientHeight);
      };
      measure();
      if (typeof ResizeObserver === "undefined") return () => {};
      const observer = new ResizeObserver(measure);
      observer.observe(box);
      return () => observer.disconnect();
    },
  };
}
