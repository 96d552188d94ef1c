// The title and artist marquees move a line of text slowly, so 30 frames a second look no
// different from the display's rate. In the desktop player's software rendering every frame of
// a CSS animation costs a style pass, a layout and a repaint of the page, about as much as the
// live waveform itself, so where the engine lets a page choose an animation's frame rate
// (`Animation.frameRate`) the marquees ask for 30. Elsewhere they run as the engine decides.
export const MARQUEE_ANIMATION = "title-marquee";
export const MARQUEE_FRAME_RATE = 30;

interface MarqueeStart {
  animationName: string;
  target: EventTarget | null;
}

/** For the container's `animationstart`: a marquee that has just started asks for 30 frames. */
export function limitMarqueeFrameRate(event: MarqueeStart): void {
  if (event.animationName !== MARQUEE_ANIMATION) return;
  const target = event.target as Partial<Pick<Element, "getAnimations">> | null;
  if (typeof target?.getAnimations !== "function") return;
  for (const animation of target.getAnimations() as Array<Animation & { animationName?: string }>) {
    if (!("frameRate" in animation)) return;
    if (animation.animationName === MARQUEE_ANIMATION) animation.frameRate = MARQUEE_FRAME_RATE;
  }
}
