import { describe, expect, it } from "vitest";
import {
  POINT_COUNT,
  bandLevel,
  binIndex,
  canvasSize,
  createWaveformState,
  ensureBuffers,
  isSilentFrame,
  movePoint,
  processFrame,
  stepWithoutAnalysis,
  syntheticWave,
  type AnalyserSource,
} from "./waveform-math";

const HEIGHT = 44;

function fakeAnalyser(fill: { sample: number; spectrum: number }, fftSize = 1024): AnalyserSource {
  return {
    fftSize,
    frequencyBinCount: fftSize / 2,
    context: { sampleRate: 48000 },
    getByteTimeDomainData: (target) => target.fill(fill.sample),
    getByteFrequencyData: (target) => target.fill(fill.spectrum),
  };
}

const silence = () => fakeAnalyser({ sample: 128, spectrum: 0 });

describe("synthetic wave", () => {
  it.each([
    [0, 0, 0],
    [10, 0.5, 0.39073709833422343],
    [51, 2, -0.1895880476202525],
    [81, 1.3, -0.3192108940013985],
  ])("W at point %i, phase %d", (i, t, expected) => {
    expect(syntheticWave(i, i / 159, t)).toBeCloseTo(expected, 12);
  });
});

describe("spectrum reading", () => {
  it.each([
    [42, 1], // 0.896 rounds up
    [117.1875, 3], // exactly 2.5: halves go up
    [117.1, 2],
    [11000, 235],
    [0, 0],
    [30000, 511], // beyond Nyquist stays inside the spectrum
  ])("bin index of %d Hz at 48 kHz with 512 bins is %i", (frequency, index) => {
    expect(binIndex(frequency, 48000, 512)).toBe(index);
  });

  it("averages the bins of a band, both ends included", () => {
    const spectrum = new Uint8Array(512);
    spectrum.set([0, 51, 102, 153, 204], 0);
    // 42 Hz -> bin 1, 155 Hz -> bin 3: (51 + 102 + 153) / 3 / 255
    expect(bandLevel(spectrum, 42, 155, 48000)).toBeCloseTo(0.4, 12);
    expect(bandLevel(spectrum, 155, 42, 48000)).toBeCloseTo(0.4, 12);
    expect(bandLevel(new Uint8Array(0), 42, 155, 48000)).toBe(0);
  });
});

describe("frames with analysis", () => {
  it.each([
    [0, 1600, false],
    [0, 1601, true],
    [1000, 2600, false],
    [1000, 2601, true],
  ])("last sound at %i, frame at %i: silent %s", (lastSound, time, silent) => {
    expect(isSilentFrame(lastSound, time)).toBe(silent);
  });

  it("switches to the synthetic wave after 1600 ms of silence, back at the first sound", () => {
    const state = createWaveformState();
    processFrame(state, { active: true, analyser: silence(), compact: false }, 1601, HEIGHT);
    // Hand-computed silent frame from rest: low 0.1, presence 0.08, target 0.1472.
    expect(state.level).toBeCloseTo(0.067712, 9);
    expect(state.bassFollower).toBeCloseTo(0.038, 9);
    expect(state.transient).toBeCloseTo(0.34, 9);
    expect(state.phase).toBeCloseTo(0.04783, 9);
    expect(state.glow).toBeCloseTo(0.018330624, 9);
    expect(state.lastSoundTime).toBe(0);

    const loud = fakeAnalyser({ sample: 200, spectrum: 90 });
    processFrame(state, { active: true, analyser: loud, compact: false }, 1640, HEIGHT);
    expect(state.lastSoundTime).toBe(1640);
  });

  it("keeps both ends of the line on the middle in every branch", () => {
    const state = createWaveformState();
    const loud = fakeAnalyser({ sample: 255, spectrum: 200 });
    for (let frame = 1; frame <= 60; frame += 1) {
      const inputs =
        frame < 20
          ? { active: true, analyser: loud, compact: false }
          : frame < 40
            ? { active: true, analyser: null, compact: false }
            : { active: false, analyser: null, compact: false };
      processFrame(state, inputs, frame * 40, HEIGHT);
      expect(state.points[0]).toBeCloseTo(0, 9);
      expect(state.points[POINT_COUNT - 1]).toBeCloseTo(0, 9);
    }
  });

  it.each([
    ["rise from rest", 0, 10, false, 4.8],
    ["fall towards a quieter goal", 10, 2, false, 8.24],
    ["rise through zero to a larger goal", 10, -12, false, -0.56],
    ["silent frames move by 0.2 either way", 5, 10, true, 6],
  ])("%s", (_name, current, goal, silent, expected) => {
    expect(movePoint(current, goal, silent)).toBeCloseTo(expected, 12);
  });
});

describe("frames without analysis", () => {
  it("active: each point settles towards the synthetic wave by 0.12 of the gap", () => {
    const state = createWaveformState();
    stepWithoutAnalysis(state, true, HEIGHT, false);
    expect(state.phase).toBeCloseTo(0.038, 12);
    expect(state.points[40]).toBeCloseTo(-0.010893946909242794, 12);
  });

  it("not active: a low ripple within 0.026 of the height, glow settling at 0.12", () => {
    const state = createWaveformState();
    state.lastSoundTime = 5000;
    for (let frame = 0; frame < 600; frame += 1) stepWithoutAnalysis(state, false, HEIGHT, false);
    expect(state.lastSoundTime).toBe(0);
    expect(state.glow).toBeCloseTo(0.12, 6);
    const largest = Math.max(...Array.from(state.points, Math.abs));
    expect(largest).toBeGreaterThan(0);
    expect(largest).toBeLessThanOrEqual(HEIGHT * 0.026);
  });
});

describe("frame pacing and buffers", () => {
  it("processes at most one frame per 1000/30 ms", () => {
    const state = createWaveformState();
    const inputs = { active: false, analyser: null, compact: false };
    const ran = [0, 20, 34, 50, 67, 68, 102].map((time) =>
      processFrame(state, inputs, time, HEIGHT),
    );
    expect(ran).toEqual([false, false, true, false, false, true, true]);
  });

  it("reuses its buffers until the analyser's sizes change", () => {
    const state = createWaveformState();
    const first = ensureBuffers(state, silence());
    expect([first.samples.length, first.spectrum.length]).toEqual([1024, 512]);
    expect(ensureBuffers(state, silence()).samples).toBe(first.samples);
    const bigger = ensureBuffers(state, fakeAnalyser({ sample: 128, spectrum: 0 }, 2048));
    expect(bigger.samples).not.toBe(first.samples);
    expect(bigger.samples.length).toBe(2048);
  });
});

describe("canvas size", () => {
  it.each([
    ["ratio 3 draws at 2", 380, 44, 3, { ratio: 2, width: 760, height: 88 }],
    ["zero box", 0, 0, 2, { ratio: 2, width: 1, height: 1 }],
    ["no ratio reported", 116.6, 42.4, undefined, { ratio: 1, width: 116, height: 42 }],
    ["fractional ratio", 100, 10, 1.5, { ratio: 1.5, width: 150, height: 15 }],
  ])("%s", (_name, width, height, ratio, expected) => {
    expect(canvasSize(width, height, ratio)).toEqual(expected);
  });
});
