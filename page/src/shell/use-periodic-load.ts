// Runs a background load at once and then on a fixed period. Results that arrive after the
// shell went away are dropped.
import { useEffect, useRef } from "react";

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

  useEffect(() => {
    let alive = true;
    const run = () => {
      handlers.current.load().then(
        (result) => {
          if (alive) handlers.current.onResult(result);
        },
        () => {
          if (alive) handlers.current.onFailure();
        },
      );
    };
    run();
    const timer = setInterval(run, periodMs);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [periodMs]);
}
