// The line's glow, blurred at a quarter of the canvas's resolution and scaled up under the
// line, instead of a shadow on the full-size stroke: the blur's cost grows with the pixels it
// covers, and the line's whole box is blurred again on every frame.

/** Device pixels of the canvas per pixel of the glow's bitmap. */
export const GLOW_SCALE = 4;

/**
 * The shadow blur, in the small bitmap's pixels, that gives the glow of a full-size shadow of
 * `blur` device pixels once scaled up. A shadow's deviation is half its blur; drawing at
 * 1/GLOW_SCALE (a box of GLOW_SCALE pixels) and scaling up bilinearly (a triangle of half-width
 * GLOW_SCALE) add GLOW_SCALE^2 / 12 + GLOW_SCALE^2 / 6 to the variance, which the small
 * blur leaves out.
 */
export function glowBlur(blur: number): number {
  const sigma = blur / 2;
  const added = (GLOW_SCALE * GLOW_SCALE) / 4;
  return (2 * Math.sqrt(Math.max(0, sigma * sigma - added))) / GLOW_SCALE;
}

/** Pixel size of the glow's bitmap for a canvas of the given backing size. */
export function glowBitmapSize(width: number, height: number): { width: number; height: number } {
  return {
    width: Math.max(1, Math.ceil(width / GLOW_SCALE)),
    height: Math.max(1, Math.ceil(height / GLOW_SCALE)),
  };
}
