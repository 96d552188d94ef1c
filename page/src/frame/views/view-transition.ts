// Timing of the switch between the full and the compact view. With reduced motion asked for,
// the views still replace each other the same way, only quicker.
import { useReducedMotion } from "motion/react";

export const REDUCED_VIEW_SECONDS = 0.12;

export function useViewTransition(seconds: number) {
  const reduce = useReducedMotion();
  return { duration: reduce ? REDUCED_VIEW_SECONDS : seconds, ease: "easeOut" } as const;
}
