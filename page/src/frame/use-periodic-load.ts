// Runs a background load at once and then on a fixed period, one request at a time: a tick
// while a request is open starts none, and an answer is applied only when it is newer than the
// last one applied. Answers that arrive after the frame went away are dropped.
import { useEffect, useRef, useState } from "react";

export interface PeriodicLoadHandlers<T> {
  load: () => Promise<T>;
  onResult: (result: T) => void;
  onFailure: () => void;
}

export interface PeriodicLoader {
  start: (periodMs: number) => void;
  stop: () => void;
}

/**
 * The loader without React. `handlers` is read at each use, so the latest callbacks apply.
 * Requests carry a sequence number; stopping abandons the open one (its answer is dropped),
 * so a restart asks afresh and a slow answer from before can never overwrite a newer one.
 */
export function createPeriodicLoader<T>(handlers: () => PeriodicLoadHandlers<T>): PeriodicLoader {
  let timer: ReturnType<typeof setInterval> | undefined;
  let issued = 0;
  let applied = 0;
  let abandonedUpTo = 0;
  let open = false;

  const settle = (sequence: number, apply: () => void) => {
    if (sequence === issued) open = false;
    if (sequence <= abandonedUpTo || sequence <= applied) return;
    applied = sequence;
    apply();
  };

  const tick = () => {
    // No time-out exists for these requests; a hung one holds back the next instead of
    // letting requests pile up behind it.
    if (open) return;
    issued += 1;
    const sequence = issued;
    open = true;
    let answer: Promise<T>;
    try {
      answer = handlers().load();
    } catch (failure) {
      answer = Promise.reject(failure);
    }
    answer.then(
      (result) => settle(sequence, () => handlers().onResult(result)),
      () => settle(sequence, () => handlers().onFailure()),
    );
  };

  return {
    start(periodMs) {
      if (timer !== undefined) return;
      tick();
      timer = setInterval(tick, periodMs);
    },
    stop() {
      clearInterval(timer);
      timer = undefined;
      abandonedUpTo = issued;
      open = false;
    },
  };
}

export function usePeriodicLoad<T>(
  load: () => Promise<T>,
  periodMs: number,
  onResult: (result: T) => void,
  onFailure: () => void,
): void {
  const handlers = useRef({ load, onResult, onFailure });
  useEffect(() => {
    handlers.current = { load, onResult, onFailure };
  });
  const [loader] = useState(() => createPeriodicLoader(() => handlers.current));

  useEffect(() => {
    loader.start(periodMs);
    return loader.stop;
  }, [loader, periodMs]);
}
