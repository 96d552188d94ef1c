import { GLOW_SCALE, glowBlur } from "./waveform-glow";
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
  | "lineWidth"
  | "drawImage"
  | "imageSmoothingEnabled"
  | "imageSmoothingQuality"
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

/** The glow's small bitmap and its context; see waveform-glow. */
export interface GlowLayer {
  canvas: CanvasImageSource & { width: number; height: number };
  context: WaveformContext &
    Pick<
      CanvasRenderingContext2D,
      "setTransform" | "translate" | "shadowBlur" | "shadowColor" | "shadowOffsetX"
    >;
}

// One gradient per context, made again only when the line's width changes: a gradient made
// on every frame is garbage that holds the engine's native memory until a full collection,
// which a page this small seldom triggers.
const gradients = new WeakMap<object, { width: number; gradient: CanvasGradient }>();

function lineGradient(context: WaveformContext, width: number): CanvasGradient {
  const kept = gradients.get(context);
  if (kept?.width === width) return kept.gradient;
  const gradient = context.createLinearGradient(0, 0, width, 0);
  for (const [offset, colour] of GRADIENT_STOPS) gradient.addColorStop(offset, colour);
  gradients.set(context, { width, gradient });
  return gradient;
}

function traceLine(
  context: WaveformContext,
  points: ArrayLike<number>,
  width: number,
  height: number,
) {
  const mid = height / 2;
  const step = width / (POINT_COUNT - 1);
  context.beginPath();
  context.moveTo(0, mid + points[0]);
  for (let k = 1; k <= POINT_COUNT - 3; k += 1) {
    const controlX = k * step;
    const controlY = mid + points[k];
    const endX = (controlX + (k + 1) * step) / 2;
    const endY = (controlY + mid + points[k + 1]) / 2;
    context.quadraticCurveTo(controlX, controlY, endX, endY);
  }
}

/**
 * Paints into the glow's bitmap what a shadow of `blur` device pixels in `colour` would put
 * under the line. As in the panel's auras, the stroke itself lies beyond the bitmap's left
 * edge and only its shadow, offset back, lands inside (shadow blur and offset ignore the
 * transform: they are in the bitmap's pixels).
 */
function paintGlow(
  glow: GlowLayer,
  points: ArrayLike<number>,
  size: { width: number; height: number; ratio: number; lineWidth: number },
  blur: number,
  colour: string,
): void {
  const { context, canvas } = glow;
  const scale = size.ratio / GLOW_SCALE;
  const smallBlur = glowBlur(blur);
  const away = canvas.width + Math.ceil(smallBlur * 4) + 2;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.save();
  context.setTransform(scale, 0, 0, scale, 0, 0);
  context.translate(-away / scale, 0);
  context.shadowBlur = smallBlur;
  context.shadowColor = colour;
  context.shadowOffsetX = away;
  context.strokeStyle = lineGradient(context, size.width);
  context.lineCap = "round";
  context.lineJoin = "round";
  context.lineWidth = size.lineWidth;
  traceLine(context, points, size.width, size.height);
  context.stroke();
  context.restore();
}

/**
 * Draws the glowing line and its baseline in layout pixels (the transform holds `ratio`, the
 * device pixels per layout pixel). The glow, when a layer for it is given, is what a shadow
 * of 9 + 18 x brightness device pixels, gold at 0.2 + 0.24 x brightness, puts under the line.
 */
export function drawWaveform(
  context: WaveformContext,
  state: WaveformState,
  width: number,
  height: number,
  glow: GlowLayer | null = null,
  ratio = 1,
): void {
  const mid = height / 2;
  const brightness = brightnessOf(state);
  const lineWidth = Math.max(1.05, Math.min(1.7, height * 0.032));

  context.clearRect(0, 0, width, height);
  if (glow) {
    const colour = `rgba(212, 168, 79, ${0.2 + brightness * 0.24})`;
    paintGlow(glow, state.points, { width, height, ratio, lineWidth }, 9 + brightness * 18, colour);
    context.save();
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "low";
    context.drawImage(
      glow.canvas,
      0,
      0,
      (glow.canvas.width * GLOW_SCALE) / ratio,
      (glow.canvas.height * GLOW_SCALE) / ratio,
    );
    context.restore();
  }

  context.save();
  context.strokeStyle = lineGradient(context, width);
  context.lineCap = "round";
  context.lineJoin = "round";
  context.lineWidth = lineWidth;
  traceLine(context, state.points, width, height);
  context.stroke();
  context.restore();

  context.save();
  context.globalAlpha = 0.24 + brightness * 0.18;
  context.strokeStyle = "rgba(242, 209, 137, 0.42)";
  context.lineWidth = 0.6;
  context.beginPath();
  context.moveTo(width * 0.08, mid);
  context.lineTo(width * 0.92, mid);
  context.stroke();
  context.restore();
}
