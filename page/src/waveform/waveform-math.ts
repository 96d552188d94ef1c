// The waveform's motion as plain functions over one state record: how each processed frame
// moves the line from the analyser's bytes, or from synthetic motion when there is no sound,
// no analyser, or nothing playing.

export const POINT_COUNT = 160;
export const MIN_FRAME_INTERVAL_MS = 1000 / 30;
export const SILENCE_HOLD_MS = 1600;
export const PIXEL_RATIO_CAP = 2;

const LOW_BAND = [42, 155] as const;
const LOW_MID_BAND = [160, 620] as const;
const PRESENCE_BAND = [1700, 6200] as const;
const AIR_BAND = [6200, 12000] as const;
const CENTRE_FREQUENCY = 44;
const EDGE_FREQUENCY_RATIO = 11000 / 44;

export interface WaveformState {
  /** Vertical offsets of the line points from the middle line, layout pixels, down positive. */
  points: Float64Array;
  phase: number;
  level: number;
  bassFollower: number;
  transient: number;
  glow: number;
  /** Frame time of the last detected sound; 0 means none. */
  lastSoundTime: number;
  lastFrameTime: number;
  samples: Uint8Array | null;
  spectrum: Uint8Array | null;
}

export function createWaveformState(): WaveformState {
  return {
    points: new Float64Array(POINT_COUNT),
    phase: 0,
    level: 0,
    bassFollower: 0,
    transient: 0,
    glow: 0,
    lastSoundTime: 0,
    lastFrameTime: 0,
    samples: null,
    spectrum: null,
  };
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** `value` moved towards `target` by `share` of the gap. */
export function approach(value: number, target: number, share: number): number {
  return value + (target - value) * share;
}

/** The synthetic wave at point i (position p = i / 159) and phase t, within ±0.66. */
export function syntheticWave(i: number, p: number, t: number): number {
  const ripple =
    Math.sin(3.7 * t + 1.31 * i) * 0.22 +
    Math.sin(2.1 * t + 0.73 * i) * 0.14 +
    Math.sin(6.2 * t + 2.43 * i) * 0.07;
  const sweep = Math.sin(0.55 * t + 5.2 * Math.PI * p) * 0.065;
  const bumpA = Math.exp(-(((p - 0.32) * 34) ** 2)) * Math.max(0, Math.sin(1.18 * t)) * 0.22;
  const bumpB = -Math.exp(-(((p - 0.68) * 30) ** 2)) * Math.max(0, Math.sin(1.43 * t + 1.4)) * 0.18;
  const flicker = Math.exp(-(((p - 0.51) * 58) ** 2)) * Math.sin(4.8 * t) * 0.07;
  return clamp(ripple + sweep + bumpA + bumpB + flicker, -0.66, 0.66);
}

/** Spectrum bin of frequency f, rounded half up and kept inside the spectrum. */
export function binIndex(frequency: number, sampleRate: number, binCount: number): number {
  const index = Math.floor((frequency / (sampleRate / 2)) * binCount + 0.5);
  return clamp(index, 0, binCount - 1);
}

export function bandLevel(
  spectrum: Uint8Array,
  from: number,
  to: number,
  sampleRate: number,
): number {
  if (spectrum.length === 0) return 0;
  const a = binIndex(from, sampleRate, spectrum.length);
  const b = binIndex(to, sampleRate, spectrum.length);
  const [low, high] = a <= b ? [a, b] : [b, a];
  let sum = 0;
  for (let index = low; index <= high; index += 1) sum += spectrum[index];
  return sum / (high - low + 1) / 255;
}

export function binLevel(spectrum: Uint8Array, frequency: number, sampleRate: number): number {
  return spectrum[binIndex(frequency, sampleRate, spectrum.length)] / 255;
}

const sampleValue = (byte: number) => (byte - 128) / 128;

const pointPosition = (i: number) => i / (POINT_COUNT - 1);

export interface AnalysisFrame {
  samples: Uint8Array;
  spectrum: Uint8Array;
  sampleRate: number;
  time: number;
  height: number;
  compact: boolean;
}

/** Whether a frame with analysis draws the synthetic wave because nothing was heard lately. */
export function isSilentFrame(lastSoundTime: number, time: number): boolean {
  return lastSoundTime !== 0 ? time - lastSoundTime > SILENCE_HOLD_MS : time > SILENCE_HOLD_MS;
}

/** Louder goals pull a point faster than quieter ones, so peaks rise faster than they fall. */
export function movePoint(current: number, goal: number, silent: boolean): number {
  const share = silent ? 0.2 : Math.abs(goal) > Math.abs(current) ? 0.48 : 0.22;
  return approach(current, goal, share);
}

/** One processed frame while playing with an analyser; buffers already filled. */
export function stepWithAnalysis(state: WaveformState, frame: AnalysisFrame): void {
  const { samples, spectrum, sampleRate, time, height, compact } = frame;
  let sumSquares = 0;
  let peak = 0;
  for (let index = 0; index < samples.length; index += 1) {
    const value = sampleValue(samples[index]);
    sumSquares += value * value;
    peak = Math.max(peak, Math.abs(value));
  }
  const rms = samples.length > 0 ? Math.sqrt(sumSquares / samples.length) : 0;
  let low = bandLevel(spectrum, LOW_BAND[0], LOW_BAND[1], sampleRate);
  const lowMid = bandLevel(spectrum, LOW_MID_BAND[0], LOW_MID_BAND[1], sampleRate);
  let presence = bandLevel(spectrum, PRESENCE_BAND[0], PRESENCE_BAND[1], sampleRate);
  const air = bandLevel(spectrum, AIR_BAND[0], AIR_BAND[1], sampleRate);

  if (rms > 0.003 || peak > 0.012 || low > 0.006 || presence > 0.006) state.lastSoundTime = time;
  const silent = isSilentFrame(state.lastSoundTime, time);
  if (silent) {
    low = 0.1 + Math.sin(0.77 * state.phase) * 0.025;
    presence = 0.08 + Math.max(0, Math.sin(2.4 * state.phase)) * 0.08;
  }

  const target = clamp(rms * 4.8 + peak * 1.05 + low * 1.2 + lowMid * 0.42 + presence * 0.34, 0, 1);
  const rise = Math.max(0, target - state.level);
  state.level = approach(state.level, target, rise > 0.018 ? 0.46 : 0.16);
  state.bassFollower = approach(state.bassFollower, low, low > state.bassFollower ? 0.38 : 0.16);
  state.transient = approach(state.transient, clamp(rise * 12 + presence * 0.22, 0, 1), 0.34);
  state.phase += 0.04 + state.bassFollower * 0.045 + state.transient * 0.018;
  state.glow = approach(state.glow, clamp(state.level * 0.85 + state.transient * 0.28, 0, 1), 0.12);

  const { phase, level, bassFollower, transient } = state;
  const amplitude = height * (silent ? (compact ? 0.3 : 0.38) : compact ? 0.48 : 0.62);
  const gain = silent
    ? 0.78 + level * 0.52 + transient * 0.26
    : 0.54 + level * 1.18 + bassFollower * 0.72 + transient * 0.54;
  const stride = Math.max(1, Math.floor(samples.length / POINT_COUNT));

  for (let i = 0; i < POINT_COUNT; i += 1) {
    const p = pointPosition(i);
    const distance = Math.abs(p - 0.5) * 2;
    const pointLevel = silent
      ? 0
      : binLevel(spectrum, CENTRE_FREQUENCY * EDGE_FREQUENCY_RATIO ** distance, sampleRate);
    const raw = silent
      ? syntheticWave(i, p, phase)
      : sampleValue(samples[Math.min(samples.length - 1, i * stride)]);
    const envelope = Math.sin(Math.PI * p) ** 0.72;
    const shaped = silent ? raw : Math.sign(raw) * Math.abs(raw) ** 0.62;
    const swell = Math.sin(2.15 * Math.PI * p + phase) * bassFollower * (silent ? 0.08 : 0.46);
    const shiver = Math.sin(9.6 * Math.PI * p - 2.1 * phase) * transient * (silent ? 0.04 : 0.22);
    const texture =
      Math.sin(5.4 * Math.PI * p + 0.92 * phase) * (bassFollower * 0.3 + pointLevel * 0.22) +
      Math.sin(18 * Math.PI * p - 1.65 * phase) * (presence * 0.1 + air * 0.08);
    const goal =
      clamp((shaped * (1.04 + pointLevel * 1.65) + swell + shiver + texture) * gain, -1, 1) *
      amplitude *
      envelope;
    state.points[i] = movePoint(state.points[i], goal, silent);
  }
}

/** One processed frame without an analyser, or while nothing plays. */
export function stepWithoutAnalysis(
  state: WaveformState,
  active: boolean,
  height: number,
  compact: boolean,
): void {
  if (!active) state.lastSoundTime = 0;
  const levelTarget = active ? 0.18 + Math.sin(0.9 * state.phase) * 0.04 : 0;
  state.level = approach(state.level, levelTarget, active ? 0.12 : 0.08);
  state.phase += active ? 0.038 : 0.024;
  state.bassFollower = approach(state.bassFollower, active ? 0.22 : 0, 0.08);
  state.transient = approach(state.transient, active ? 0.11 : 0, 0.1);
  state.glow = approach(state.glow, active ? 0.34 : 0.12, 0.04);

  const { phase } = state;
  for (let i = 0; i < POINT_COUNT; i += 1) {
    const p = pointPosition(i);
    const envelope = Math.sin(Math.PI * p);
    const goal = active
      ? syntheticWave(i, p, phase) * height * (compact ? 0.28 : 0.36) * envelope
      : Math.sin(phase + 0.12 * i) *
        Math.sin(0.63 * phase + 0.035 * i) *
        height *
        (compact ? 0.018 : 0.026) *
        envelope;
    state.points[i] = approach(state.points[i], goal, active ? 0.12 : 0.05);
  }
}

export interface AnalyserSource {
  readonly fftSize: number;
  readonly frequencyBinCount: number;
  readonly context: { readonly sampleRate: number };
  getByteTimeDomainData(target: Uint8Array<ArrayBuffer>): void;
  getByteFrequencyData(target: Uint8Array<ArrayBuffer>): void;
}

/** Buffers sized for the analyser; replaced only when its sizes change. */
export function ensureBuffers(state: WaveformState, analyser: AnalyserSource) {
  if (state.samples?.length !== analyser.fftSize) state.samples = new Uint8Array(analyser.fftSize);
  if (state.spectrum?.length !== analyser.frequencyBinCount) {
    state.spectrum = new Uint8Array(analyser.frequencyBinCount);
  }
  return {
    samples: state.samples as Uint8Array<ArrayBuffer>,
    spectrum: state.spectrum as Uint8Array<ArrayBuffer>,
  };
}

export interface FrameInputs {
  active: boolean;
  analyser: AnalyserSource | null;
  compact: boolean;
}

/**
 * Runs one display frame: nothing when it comes sooner than the frame interval after the
 * last processed one; otherwise the branch the inputs call for. Answers whether it ran.
 */
export function processFrame(
  state: WaveformState,
  inputs: FrameInputs,
  time: number,
  height: number,
): boolean {
  if (time - state.lastFrameTime < MIN_FRAME_INTERVAL_MS) return false;
  state.lastFrameTime = time;
  const { active, analyser, compact } = inputs;
  if (active && analyser) {
    const { samples, spectrum } = ensureBuffers(state, analyser);
    analyser.getByteTimeDomainData(samples);
    analyser.getByteFrequencyData(spectrum);
    stepWithAnalysis(state, {
      samples,
      spectrum,
      sampleRate: analyser.context.sampleRate,
      time,
      height,
      compact,
    });
  } else {
    stepWithoutAnalysis(state, active, height, compact);
  }
  return true;
}

/**
 * Time between drawn frames of the idle ripple once the line has settled. Its points then move
 * by well under half a pixel per fifth of a second, so drawing it more often repaints the canvas
 * (and everything under it) for a picture the eye cannot tell apart.
 */
export const IDLE_DRAW_INTERVAL_MS = 200;
/** The line has settled when no point lies further from the middle than this share of h. */
const IDLE_SETTLED_SHARE = 0.035;
/** Most steps one idle wake makes up for; a longer gap (a hidden window) is not replayed. */
const IDLE_CATCH_UP_STEPS = 8;

/** Whether nothing plays and the line has come down to the idle ripple. */
export function isSettledIdle(state: WaveformState, inputs: FrameInputs, height: number): boolean {
  if (inputs.active) return false;
  const reach = height * IDLE_SETTLED_SHARE;
  return state.points.every((point) => Math.abs(point) <= reach);
}

/**
 * Runs the idle steps that fell due by `time` at the usual thirty a second, so the ripple
 * keeps its speed when it is drawn less often. Answers whether any ran.
 */
export function catchUpIdle(
  state: WaveformState,
  inputs: FrameInputs,
  time: number,
  height: number,
): boolean {
  const due = Math.floor((time - state.lastFrameTime) / MIN_FRAME_INTERVAL_MS);
  if (due < 1) return false;
  const steps = Math.min(due, IDLE_CATCH_UP_STEPS);
  for (let step = 0; step < steps; step += 1) {
    stepWithoutAnalysis(state, false, height, inputs.compact);
  }
  state.lastFrameTime =
    due > IDLE_CATCH_UP_STEPS ? time : state.lastFrameTime + steps * MIN_FRAME_INTERVAL_MS;
  return true;
}

/** Backing-store size of the canvas for a box and a device pixel ratio. */
export function canvasSize(width: number, height: number, devicePixelRatio: number | undefined) {
  const ratio = Math.min(devicePixelRatio || 1, PIXEL_RATIO_CAP);
  return {
    ratio,
    width: Math.max(1, Math.floor(width * ratio)),
    height: Math.max(1, Math.floor(height * ratio)),
  };
}
