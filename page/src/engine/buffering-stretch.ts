// A stretch of buffering of a stream that was playing: when it began, whether its media
// source was reset, and whether sound has come back. Moments of sound between stalls do not
// end a stretch, so its limits still come for a stream that keeps flapping.
import { OUTPUT_STOP_LIMIT_MS, RECOVERED_AFTER_MS, STALL_DELAY_MS } from "./live-stream-constants";

export interface BufferingStretch {
  /** The stretch's first `waiting`. */
  readonly since: number;
  /** When its media source was reset; null until then. */
  resetAt: number | null;
  /** Since when sound has come back; null while it waits. */
  playingSince: number | null;
}

/**
 * The stretch a `waiting` at `now` belongs to: the current one, unless sound has stayed for
 * RECOVERED_AFTER_MS since it last came back (then a fresh one begins).
 */
export function continueStretch(current: BufferingStretch | null, now: number): BufferingStretch {
  const playingSince = current?.playingSince ?? null;
  if (current === null || (playingSince !== null && now - playingSince >= RECOVERED_AFTER_MS)) {
    return { since: now, resetAt: null, playingSince: null };
  }
  current.playingSince = null;
  return current;
}

/** Sound came back at `now`; whether it stays decides at the next `waiting`. */
export function soundReturned(stretch: BufferingStretch | null, now: number): void {
  if (stretch !== null) stretch.playingSince ??= now;
}

/**
 * Whether the stretch has waited too long: the stall delay since its first `waiting`
 * (whatever media time does meanwhile), or a reset media source that has not played on
 * within the output limit (it will not; the reconnect need not wait out the stall delay).
 */
export function stretchGaveUp(stretch: BufferingStretch | null, now: number): boolean {
  if (stretch === null) return false;
  const resetFailed = stretch.resetAt !== null && now - stretch.resetAt >= OUTPUT_STOP_LIMIT_MS;
  return now - stretch.since >= STALL_DELAY_MS || resetFailed;
}
