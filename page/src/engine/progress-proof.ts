import type { AttemptScope } from "./attempt-scope";
import type { EngineClock, MediaElementLike } from "./engine-deps";
import {
  HAVE_CURRENT_DATA,
  MEDIA_ELEMENT_ERROR,
  NO_PROGRESS,
  PROGRESS_LIMIT_MS,
  PROGRESS_POLL_MS,
  PROGRESS_STEP_S,
} from "./live-stream-constants";

/**
 * Resolves once the element's media time has really moved on; a resolved play() alone does
 * not prove that any audio comes out.
 */
export async function proveProgress(
  element: MediaElementLike,
  clock: EngineClock,
  scope: AttemptScope,
): Promise<void> {
  const startTime = element.currentTime;
  const startedAt = clock.now();
  for (;;) {
    if (element.error) throw new Error(MEDIA_ELEMENT_ERROR);
    const advanced = element.currentTime - startTime > PROGRESS_STEP_S;
    if (!element.paused && element.readyState >= HAVE_CURRENT_DATA && advanced) return;
    if (clock.now() - startedAt >= PROGRESS_LIMIT_MS) throw new Error(NO_PROGRESS);
    await scope.delay(PROGRESS_POLL_MS);
  }
}
