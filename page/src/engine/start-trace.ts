// Timestamps of a start, from the press to the first `playing`: one console line per step,
// in Unix milliseconds, so a benchmark can line them up with the sound reaching the sink
// (the host writes the page's console to its output when VLM_PAGE_CONSOLE is set).

export type StartStep =
  | "start"
  | "graph built"
  | "loader ready"
  | "source attached"
  | "playlist requested"
  | "playlist loaded"
  | "first segment loaded"
  | "first append"
  | "playing"
  | "proven";

export interface StartTrace {
  step(name: StartStep): void;
}

export const START_TRACE_PREFIX = "live stream start:";

export const consoleStartTrace: StartTrace = {
  step: (name) =>
    console.debug(
      `${START_TRACE_PREFIX} ${name} at ${Math.round(performance.timeOrigin + performance.now())}`,
    ),
};

/** Passes each step on once per attempt: a loader reports every segment, the trace the first. */
export class OnceTrace {
  private readonly seen = new Set<StartStep>();
  constructor(private readonly trace: StartTrace) {}

  step(name: StartStep): void {
    if (this.seen.has(name)) return;
    this.seen.add(name);
    this.trace.step(name);
  }
}
