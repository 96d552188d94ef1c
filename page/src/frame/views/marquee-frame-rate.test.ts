import { describe, expect, it } from "vitest";
import { limitMarqueeFrameRate } from "./marquee-frame-rate";

// An engine's animation with the frame-rate property, or (as in most engines) without it.
function animation(animationName: string, withFrameRate: boolean): Record<string, unknown> {
  return withFrameRate ? { animationName, frameRate: "auto" } : { animationName };
}

describe("limitMarqueeFrameRate", () => {
  it("asks for 30 frames on the marquee only, where the engine offers the property", () => {
    const marquee = animation("title-marquee", true);
    const other = animation("loading-pulse", true);
    const target = { getAnimations: () => [other, marquee] };
    limitMarqueeFrameRate({ animationName: "title-marquee", target } as never);
    expect(marquee.frameRate).toBe(30);
    expect(other.frameRate).toBe("auto");
  });

  it.each([
    ["an engine without the property", "title-marquee", false],
    ["another animation's start", "spin", true],
  ])("leaves the animations alone on %s", (_, started, withFrameRate) => {
    const marquee = animation("title-marquee", withFrameRate);
    limitMarqueeFrameRate({
      animationName: started,
      target: { getAnimations: () => [marquee] },
    } as never);
    expect(marquee).toEqual(animation("title-marquee", withFrameRate));
  });

  it("ignores a target that cannot list its animations", () => {
    expect(() =>
      limitMarqueeFrameRate({ animationName: "title-marquee", target: null }),
    ).not.toThrow();
  });
});
