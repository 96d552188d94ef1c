import { describe, expect, it } from "vitest";
import { applyDownloadEvent, type DownloadTally } from "./download-progress";
import type { DownloadEvent } from "./updater";

function percents(events: DownloadEvent[]): number[] {
  let tally: DownloadTally = { received: 0 };
  return events.map((event) => {
    const next = applyDownloadEvent(tally, event);
    tally = next.tally;
    return next.percent;
  });
}

const started = (contentLength?: number): DownloadEvent => ({
  event: "Started",
  data: contentLength === undefined ? {} : { contentLength },
});
const chunk = (chunkLength: number): DownloadEvent => ({
  event: "Progress",
  data: { chunkLength },
});
const finished: DownloadEvent = { event: "Finished" };

describe("download progress", () => {
  it.each([
    [
      "1000 bytes in 333, 333, 334",
      [started(1000), chunk(333), chunk(333), chunk(334), finished],
      [0, 33, 67, 100, 100],
    ],
    ["no length: 0 until finished", [started(), chunk(500), chunk(500), finished], [0, 0, 0, 100]],
    ["a zero length counts as none", [started(0), chunk(10), finished], [0, 0, 100]],
    ["halves round upward", [started(200), chunk(1), finished], [0, 1, 100]],
    ["more than announced stays at 100", [started(100), chunk(80), chunk(80)], [0, 80, 100]],
    [
      "a second start counts from zero",
      [started(100), chunk(50), started(100), chunk(10)],
      [0, 50, 0, 10],
    ],
  ])("%s", (_name, events, expected) => {
    expect(percents(events)).toEqual(expected);
  });
});
