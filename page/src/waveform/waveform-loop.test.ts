import { describe, expect, it, vi } from "vitest";
import {
  browserLoopEnvironment,
  startWaveformLoop,
  type CanvasLike,
  type LoopEnvironment,
} from "./waveform-loop";
import { createWaveformState } from "./waveform-math";

function fakeEnvironment(ratio: number | undefined = 1) {
  const frames = new Map<number, (time: number) => void>();
  const timers = new Map<number, { callback: () => void; ms: number }>();
  let nextId = 1;
  let hidden = false;
  const visibilityListeners = new Set<() => void>();
  let sizeListener: ((width: number, height: number) => void) | null = null;
  const env: LoopEnvironment = {
    requestFrame: (callback) => {
      frames.set(nextId, callback);
      return nextId++;
    },
    cancelFrame: (id) => frames.delete(id),
    setTimer: (callback, ms) => {
      timers.set(nextId, { callback, ms });
      return nextId++;
    },
    clearTimer: (id) => timers.delete(id),
    devicePixelRatio: () => ratio,
    createCanvas: () => null,
    isHidden: () => hidden,
    onVisibilityChange: (listener) => {
      visibilityListeners.add(listener);
      return () => visibilityListeners.delete(listener);
    },
    watchSize: (_box, listener) => {
      sizeListener = listener;
      listener(380, 44);
      return () => (sizeListener = null);
    },
  };
  return {
    env,
    frames,
    timers,
    /** Runs whatever is pending at `time` (a timer first moves the clock on by its delay). */
    runNext(time: number): number {
      const timer = [...timers][0];
      if (timer) {
        timers.delete(timer[0]);
        timer[1].callback();
        time += timer[1].ms;
      }
      const [id, callback] = [...frames][0];
      frames.delete(id);
      callback(time);
      return time;
    },
    runFrame(time: number) {
      const [id, callback] = [...frames][0];
      frames.delete(id);
      callback(time);
    },
    setHidden(value: boolean) {
      hidden = value;
      for (const listener of visibilityListeners) listener();
    },
    resize: (width: number, height: number) => sizeListener?.(width, height),
    get watchingSize() {
      return sizeListener !== null;
    },
    visibilityListeners,
  };
}

function fakeCanvas() {
  const context = new Proxy(
    {
      setTransform: vi.fn(),
      clearRect: vi.fn(),
      createLinearGradient: () => ({ addColorStop() {} }),
    },
    {
      get: (target, key: string) =>
        key in target ? target[key as keyof typeof target] : () => undefined,
      set: () => true,
    },
  );
  const canvas: CanvasLike = { width: 300, height: 150, getContext: () => context };
  return { canvas, context };
}

const inputs = { active: true, analyser: null, compact: false };

describe("waveform loop", () => {
  it("sizes the canvas with the pixel ratio capped at 2, a zero box at one pixel", () => {
    const fake = fakeEnvironment(3);
    const { canvas, context } = fakeCanvas();
    startWaveformLoop(
      { box: {} as Element, canvas, state: createWaveformState(), inputs },
      fake.env,
    );
    expect([canvas.width, canvas.height]).toEqual([760, 88]);
    expect(context.setTransform).toHaveBeenLastCalledWith(2, 0, 0, 2, 0, 0);
    fake.resize(0, 0);
    expect([canvas.width, canvas.height]).toEqual([1, 1]);
  });

  it("stops asking for frames while hidden and resumes when visible", () => {
    const fake = fakeEnvironment();
    const state = createWaveformState();
    const { canvas } = fakeCanvas();
    startWaveformLoop({ box: {} as Element, canvas, state, inputs }, fake.env);
    fake.runFrame(40);
    expect(state.phase).toBeGreaterThan(0);
    expect(fake.frames.size).toBe(1);

    fake.setHidden(true);
    expect(fake.frames.size).toBe(0);
    fake.setHidden(false);
    expect(fake.frames.size).toBe(1);
  });

  it("keeps the motion state across a restart and releases everything on stop", () => {
    const fake = fakeEnvironment();
    const state = createWaveformState();
    const { canvas } = fakeCanvas();
    const stop = startWaveformLoop({ box: {} as Element, canvas, state, inputs }, fake.env);
    fake.runFrame(40);
    const phase = state.phase;
    stop();
    expect([fake.frames.size, fake.watchingSize, fake.visibilityListeners.size]).toEqual([
      0,
      false,
      0,
    ]);

    startWaveformLoop(
      { box: {} as Element, canvas, state, inputs: { ...inputs, active: false } },
      fake.env,
    );
    fake.runFrame(80);
    expect(state.phase).toBeCloseTo(phase + 0.024, 12);
  });
});

describe("the idle ripple's frame rate", () => {
  const DISPLAY_FRAME_MS = 1000 / 60;

  it("draws a settled idle line five times a second at the usual speed, a decaying one thirty", () => {
    const fake = fakeEnvironment();
    const state = createWaveformState();
    state.points.fill(12); // the line just after playback stopped
    const { canvas, context } = fakeCanvas();
    startWaveformLoop(
      { box: {} as Element, canvas, state, inputs: { ...inputs, active: false } },
      fake.env,
    );
    let time = 0;
    while (Math.max(...state.points.map(Math.abs)) > 44 * 0.035) {
      time = fake.runNext(time + DISPLAY_FRAME_MS);
      expect(fake.timers.size).toBe(0);
    }
    const settledAt = time;
    const phaseAt = state.phase;
    context.clearRect.mockClear();
    while (time < settledAt + 3000) time = fake.runNext(time + DISPLAY_FRAME_MS);
    const seconds = (time - settledAt) / 1000;
    // One timer and one display frame per draw.
    expect(context.clearRect.mock.calls.length / seconds).toBeGreaterThan(4);
    expect(context.clearRect.mock.calls.length / seconds).toBeLessThanOrEqual(5);
    // Still thirty steps of 0.024 a second, give or take the last wake's remainder.
    expect((state.phase - phaseAt) / seconds).toBeCloseTo(30 * 0.024, 1);
  });

  it("moves no point of the idle ripple by more than a third of a pixel between two draws", () => {
    const fake = fakeEnvironment();
    const state = createWaveformState();
    const { canvas } = fakeCanvas();
    startWaveformLoop(
      { box: {} as Element, canvas, state, inputs: { ...inputs, active: false } },
      fake.env,
    );
    let time = 0;
    let largest = 0;
    for (let draw = 0; draw < 600; draw += 1) {
      const before = Float64Array.from(state.points);
      time = fake.runNext(time + DISPLAY_FRAME_MS);
      state.points.forEach(
        (point, i) => (largest = Math.max(largest, Math.abs(point - before[i]))),
      );
    }
    expect(largest).toBeLessThan(1 / 3);
  });

  it("stops its timer while hidden and on stop", () => {
    const fake = fakeEnvironment();
    const { canvas } = fakeCanvas();
    const stop = startWaveformLoop(
      {
        box: {} as Element,
        canvas,
        state: createWaveformState(),
        inputs: { ...inputs, active: false },
      },
      fake.env,
    );
    fake.runNext(40);
    expect([fake.frames.size, fake.timers.size]).toEqual([0, 1]);
    fake.setHidden(true);
    expect(fake.timers.size).toBe(0);
    fake.setHidden(false);
    fake.runNext(200);
    stop();
    expect([fake.frames.size, fake.timers.size]).toEqual([0, 0]);
  });
});

describe("measuring the box in the page", () => {
  it("uses the layout size, not the size on screen under the entry transform", () => {
    const box = document.createElement("div");
    Object.defineProperty(box, "clientWidth", { value: 380 });
    Object.defineProperty(box, "clientHeight", { value: 44 });
    // Mid-animation at scale 0.985, as the full view enters.
    box.getBoundingClientRect = () => new DOMRect(3, 1, 374.3, 43.34);
    const sizes: Array<[number, number]> = [];
    const stop = browserLoopEnvironment().watchSize(box, (w, h) => sizes.push([w, h]));
    stop();
    expect(sizes).toEqual([[380, 44]]);
  });
});
