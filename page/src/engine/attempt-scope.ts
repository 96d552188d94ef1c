// The waits of one start attempt. Every wait is bounded, because a media element can leave
// play() or AudioContext.resume() pending for ever (hls.js on a missing playlist in
// Chromium, a web view's autoplay rules); and every wait is dropped when the attempt is torn
// down, so a superseded attempt leaves no timer behind.
import type { EngineClock, TimerHandle } from "./engine-deps";
import { NO_PROGRESS } from "./live-stream-constants";

/** Thrown into the waits of an attempt that was torn down; the attempt then ends silently. */
export class Superseded extends Error {
  constructor() {
    super("The start attempt was superseded.");
    this.name = "Superseded";
  }
}

/** Calls fn and turns a synchronous throw into a rejected promise. */
export function callAsync<T>(fn: () => Promise<T> | T): Promise<T> {
  try {
    return Promise.resolve(fn());
  } catch (failure) {
    return Promise.reject(failure);
  }
}

export class AttemptScope {
  private readonly cancellers = new Set<() => void>();
  private cancelled = false;

  constructor(private readonly clock: EngineClock) {}

  get isCancelled(): boolean {
    return this.cancelled;
  }

  /**
   * Settles as `promise` does, but fails with "Playback did not progress." once `limitMs`
   * has passed without an answer, so an endless wait counts as a stream that never started.
   */
  within<T>(promise: Promise<T>, limitMs: number): Promise<T> {
    return this.guard<T>((resolve, reject) => {
      promise.then(resolve, reject);
      return this.clock.setTimeout(() => reject(new Error(NO_PROGRESS)), limitMs);
    });
  }

  delay(ms: number): Promise<void> {
    return this.guard<void>((resolve) => this.clock.setTimeout(() => resolve(), ms));
  }

  cancel(): void {
    this.cancelled = true;
    for (const cancel of [...this.cancellers]) cancel();
  }

  private guard<T>(
    start: (resolve: (value: T) => void, reject: (failure: unknown) => void) => TimerHandle,
  ): Promise<T> {
    if (this.cancelled) return Promise.reject(new Superseded());
    return new Promise<T>((resolve, reject) => {
      let settled = false;
      let timer: TimerHandle | null = null;
      const settle = (finish: () => void) => {
        if (settled) return;
        settled = true;
        if (timer !== null) this.clock.clearTimeout(timer);
        this.cancellers.delete(cancel);
        finish();
      };
      const cancel = () => settle(() => reject(new Superseded()));
      this.cancellers.add(cancel);
      timer = start(
        (value) => settle(() => resolve(value)),
        (failure) => settle(() => reject(failure)),
      );
    });
  }
}
