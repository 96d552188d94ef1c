// Whole-percent download progress from the updater's events.
import type { DownloadEvent } from "./updater";

export interface DownloadTally {
  received: number;
  total?: number;
}

/** The next tally and the percentage to show after one event. */
export function applyDownloadEvent(
  tally: DownloadTally,
  event: DownloadEvent,
): { tally: DownloadTally; percent: number } {
  switch (event.event) {
    case "Started":
      return { tally: { received: 0, total: event.data.contentLength }, percent: 0 };
    case "Progress": {
      const next = { ...tally, received: tally.received + event.data.chunkLength };
      return { tally: next, percent: percentOf(next) };
    }
    default:
      return { tally, percent: 100 };
  }
}

function percentOf({ received, total }: DownloadTally): number {
  if (!total) return 0;
  // Math.round rounds halves upward for these non-negative values.
  return Math.min(100, Math.round((received / total) * 100));
}
