import { describe, expect, it } from "vitest";
import {
  AURA_BLUR,
  AURA_LEFT,
  AURA_RIGHT,
  auraCanvasSize,
  paintAura,
  type AuraContext,
  type AuraShape,
} from "./aura-paint";

/** Records what paintAura leaves drawn: the filled unit circle in device pixels, and the shadow. */
function recordingContext() {
  let matrix = { sx: 1, sy: 1, tx: 0, ty: 0 };
  const saved: (typeof matrix)[] = [];
  const stops: Array<[number, string]> = [];
  const drawn: {
    centre?: [number, number];
    radii?: [number, number];
    shadow?: { blur: number; offsetX: number; colour: string };
  } = {};
  const context = {
    shadowBlur: 0,
    shadowColor: "",
    shadowOffsetX: 0,
    fillStyle: "" as unknown,
    save: () => saved.push({ ...matrix }),
    restore: () => (matrix = saved.pop()!),
    scale: (x: number, y: number) => (matrix = { ...matrix, sx: matrix.sx * x, sy: matrix.sy * y }),
    translate: (x: number, y: number) =>
      (matrix = { ...matrix, tx: matrix.tx + x * matrix.sx, ty: matrix.ty + y * matrix.sy }),
    createRadialGradient: () => ({ addColorStop: (at: number, c: string) => stops.push([at, c]) }),
    beginPath: () => {},
    arc: () => {},
    fill: () => {
      drawn.centre = [matrix.tx, matrix.ty];
      drawn.radii = [matrix.sx, matrix.sy];
      drawn.shadow = {
        blur: context.shadowBlur,
        offsetX: context.shadowOffsetX,
        colour: context.shadowColor,
      };
    },
  };
  return { context: context as unknown as AuraContext, drawn, stops };
}

describe("aura bitmap", () => {
  it.each<[string, AuraShape, number]>([
    ["left glow at ratio 1", AURA_LEFT, 1],
    ["left glow at ratio 2", AURA_LEFT, 2],
    ["right glow at ratio 1.5", AURA_RIGHT, 1.5],
  ])("%s: only the blurred copy lands, centred, with the box's radii", (_name, shape, ratio) => {
    const { context, drawn, stops } = recordingContext();
    paintAura(context, shape, ratio);
    const size = auraCanvasSize(shape);
    const [cx, cy] = drawn.centre!;
    const [rx, ry] = drawn.radii!;
    const { blur, offsetX, colour } = drawn.shadow!;

    // The gradient itself, with its own blur's tail, stays left of the bitmap.
    expect(cx + rx + 3 * (blur / 2)).toBeLessThan(0);
    // Its shadow sits in the middle of the bitmap, blurred by the design's deviation.
    expect(cx + offsetX).toBeCloseTo((size.width / 2) * ratio, 9);
    expect(cy).toBeCloseTo((size.height / 2) * ratio, 9);
    expect([rx, ry]).toEqual([(shape.width / 2) * ratio, (shape.height / 2) * ratio]);
    expect(blur / 2).toBe(AURA_BLUR * ratio);
    expect(colour).toBe(`rgb(${shape.rgb})`);
    expect(stops).toEqual([
      [0, `rgba(${shape.rgb}, ${shape.alpha})`],
      [1, `rgba(${shape.rgb}, 0)`],
    ]);
  });
});
