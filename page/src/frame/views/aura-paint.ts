// Paints one of the panel's soft glows into a bitmap once: an elliptical gold gradient blurred
// by 22 px. A blur left to the stylesheet is worked out again on every repaint that touches the
// glow, and the waveform beside it repaints thirty times a second.

/** Gaussian blur of the glows, in layout pixels (the standard deviation). */
export const AURA_BLUR = 22;
/** Room around the glow's box for the blur's tail: three standard deviations. */
export const AURA_OUTSET = AURA_BLUR * 3;

export interface AuraShape {
  /** The glow's box in layout pixels; the gradient fades out at its closest sides. */
  width: number;
  height: number;
  /** "r, g, b" and the alpha at the centre. */
  rgb: string;
  alpha: number;
}

export const AURA_LEFT: AuraShape = { width: 380, height: 340, rgb: "212, 168, 79", alpha: 0.12 };
export const AURA_RIGHT: AuraShape = {
  width: 340,
  height: 280,
  rgb: "242, 209, 137",
  alpha: 0.075,
};

export type AuraContext = Pick<
  CanvasRenderingContext2D,
  | "createRadialGradient"
  | "beginPath"
  | "arc"
  | "fill"
  | "save"
  | "restore"
  | "translate"
  | "scale"
  | "fillStyle"
  | "shadowBlur"
  | "shadowColor"
  | "shadowOffsetX"
>;

/** Layout size of the bitmap: the box and the blur's room on every side. */
export function auraCanvasSize(shape: AuraShape): { width: number; height: number } {
  return { width: shape.width + 2 * AURA_OUTSET, height: shape.height + 2 * AURA_OUTSET };
}

/**
 * Draws the blurred glow into a bitmap of auraCanvasSize times `ratio` device pixels. The
 * gradient itself is drawn beyond the bitmap's right edge and only its shadow lands inside:
 * a shadow is the blurred alpha of what is drawn, in the shadow's colour, which is exactly a
 * one-colour gradient under a blur filter. Shadow blur, offset and the standard deviation are
 * in device pixels (the canvas transform does not apply to them; the deviation is half the blur).
 */
export function paintAura(context: AuraContext, shape: AuraShape, ratio: number): void {
  const { width } = auraCanvasSize(shape);
  const away = width + AURA_BLUR * 6;
  context.save();
  context.shadowColor = `rgb(${shape.rgb})`;
  context.shadowBlur = AURA_BLUR * 2 * ratio;
  context.shadowOffsetX = away * ratio;
  context.scale(ratio, ratio);
  context.translate(AURA_OUTSET + shape.width / 2 - away, AURA_OUTSET + shape.height / 2);
  context.scale(shape.width / 2, shape.height / 2);
  const gradient = context.createRadialGradient(0, 0, 0, 0, 0, 1);
  gradient.addColorStop(0, `rgba(${shape.rgb}, ${shape.alpha})`);
  gradient.addColorStop(1, `rgba(${shape.rgb}, 0)`);
  context.fillStyle = gradient;
  context.beginPath();
  context.arc(0, 0, 1, 0, 2 * Math.PI);
  context.fill();
  context.restore();
}
