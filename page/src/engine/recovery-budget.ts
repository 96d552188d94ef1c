import { RECOVERY_ATTEMPTS, RECOVERY_WINDOW_MS } from "./live-stream-constants";

/**
 * How many times the HLS loader may try to heal itself before the engine gives up on the
 * attempt and reconnects: a fixed number of uses per time window.
 */
export class RecoveryBudget {
  private attempts = 0;
  // 0 stands for the page's load on the monotonic clock.
  private windowStartedAt = 0;

  reset(): void {
    this.attempts = 0;
    this.windowStartedAt = 0;
  }

  /** Takes one use at monotonic time `now`; false once the window's uses are spent. */
  take(now: number): boolean {
    if (now - this.windowStartedAt > RECOVERY_WINDOW_MS) {
      this.windowStartedAt = now;
      this.attempts = 0;
    }
    this.attempts += 1;
    return this.attempts <= RECOVERY_ATTEMPTS;
  }
}
