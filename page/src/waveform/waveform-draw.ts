import { POINT_COUNT, type WaveformState } from "./waveform-math";

/** The 2D context calls the line uses; a real CanvasRenderingContext2D satisfies it. */
export type WaveformContext = Pick<
  CanvasRenderingContext2D,
  | "clearRect"
  | "createLinearGradient"
  | "beginPath"
  | "moveTo"
  | "lineTo"
  | "quadraticCurveTo"
  | "stroke"
  | "save"
  | "restore"
  | "strokeStyle"
  | "lineCap"
  | "lineJoin"
  | "shadowBlur"
  | "shadowColor"
  | "lineWidth"
  | "globalAlpha"
>;

const GRADIENT_STOPS: ReadonlyArray<readonly [number, string]> = [
  [0, "rgba(118, 87, 29, 0.22)"],
  [0.28, "rgba(212, 168, 79, 0.9)"],
  [0.52, "rgba(242, 209, 137, 0.96)"],
  [0.78, "rgba(212, 168, 79, 0.82)"],
  [1, "rgba(118, 87, 29, 0.2)"],
];

export function brightnessOf(state: WaveformState): number {
  return Math.max(0, state.glow + Math.sin(state.phase % (2 * Math.PI)) * 0.025);
}

/** Draws the glowing line and its baseline in layout pixels (the transform holds the ratio). */
export function drawWaveform(
  context: WaveformContext,
  state: WaveformState,
  width: number,
  height: number,
): void {
  const mid = height / 2;
  const step = width / (POINT_COUNT - 1);
  const brightness = brightnessOf(state);
  const { points } = state;

  context.clearRect(0, 0, width, height);
  context.save();
  const gradient = context.createLinearGradient(0, 0, width, 0);
  for (const [offset, colour] of GRADIENT_STOPS) gradient.addColorStop(offset, colour);
  context.strokeStyle = gradient;
  context.lineCap = "round";
  context.lineJoin = "round";
  context.shadowBlur = 9 + brightness * 18;
  context.shadowColor = `rgba(212, 168, 79, ${0.2 + brightness * 0.24})`;
  context.lineWidth = Math.max(1.05, Math.min(1.7, height * 0.032));

  context.beginPath();
  context.moveTo(0, mid + points[0]);
  for (let k = 1; k <= POINT_COUNT - 3; k += 1) {
    const controlX = k * step;
    const controlY = mid + points[k];
    const endX = (controlX + (k + 1) * step) / 2;
    const endY = (controlY + mid + points[k + 1]) / 2;
    context.quadraticCurveTo(controlX, controlY, endX, endY);
  }
  context.stroke();
  context.restore();

  context.save();
  context.shadowBlur = 0;
  context.shadowColor = "rgba(0, 0, 0, 0)";
  context.globalAlpha = 0.24 + brightness * 0.18;
  context.strokeStyle = "rgba(242, 209, 137, 0.42)";
  context.lineWidth = 0.6;
  context.beginPath();
  context.moveTo(width * 0.08, mid);
  context.lineTo(width * 0.92, mid);
  context.stroke();
  context.restore();
}
