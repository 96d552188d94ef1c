// Drives one waveform canvas: sizes it to its box, processes at most 30 frames a second and
// sleeps while the document is hidden, where nobody sees the line but rasterising the
// shadowed stroke would still cost a good share of a core.
import { drawWaveform, type WaveformContext } from "./waveform-draw";
import { canvasSize, processFrame, type FrameInputs, type WaveformState } from "./waveform-math";

export interface LoopEnvironment {
  requestFrame(callback: (time: number) => void): number;
  cancelFrame(id: number): void;
  devicePixelRatio(): number | undefined;
  isHidden(): boolean;
  onVisibilityChange(listener: () => void): () => void;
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
  const size = { width: 0, height: 0 };
  let frameId: number | null = null;
  let stopped = false;

  const resize = (width: number, height: number) => {
    const backing = canvasSize(width, height, env.devicePixelRatio());
    size.width = width;
    size.height = height;
    canvas.width = backing.width;
    canvas.height = backing.height;
    context?.setTransform(backing.ratio, 0, 0, backing.ratio, 0, 0);
  };

  const frame = (time: number) => {
    frameId = null;
    if (stopped) return;
    if (processFrame(state, inputs, time, size.height) && context) {
      drawWaveform(context, state, size.width, size.height);
    }
    schedule();
  };

  const schedule = () => {
    if (!stopped && frameId === null && !env.isHidden()) frameId = env.requestFrame(frame);
  };

  const pause = () => {
    if (frameId !== null) env.cancelFrame(frameId);
    frameId = null;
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
    devicePixelRatio: () => window.devicePixelRatio,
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
