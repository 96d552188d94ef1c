import { describe, expect, it } from "vitest";
import { cleanProgrammeName, prepareSchedule } from "./schedule-loader";

describe("programme names", () => {
  it.each([
    ["Playlist : Night Drive", "Night Drive"],
    ["playlist:Warm Up", "Warm Up"],
    ["Playlist:", ""],
    ["🔴 LIVE", "LIVE"],
    ["Night 🔴 Shift", "NightShift"],
    ["  Plain  ", "Plain"],
  ])("%j becomes %j", (raw, cleaned) => {
    expect(cleanProgrammeName(raw)).toBe(cleaned);
  });
});

describe("schedule entries", () => {
  const now = new Date("2026-07-04T18:30:00Z");
  const at = (hour: number, minute = 0) =>
    new Date(Date.UTC(2026, 6, 4, hour, minute)).toISOString();

  it("keeps the three earliest entries that have not ended, in Amsterdam time", () => {
    const reply = [
      { id: 4, title: "Late", start: at(23), end: at(23, 59) },
      { id: 1, title: "On air", start: at(18), end: at(19), is_now: false },
      { id: 2, title: "Next", start: at(19), end: at(21) },
      { title: "No id", start: at(21), end: at(23) },
      { id: 9, title: "Ended a minute ago", start: at(17), end: at(18, 29) },
      { id: 10, title: "Claims now but ended", start: at(16), end: at(17), is_now: true },
      { id: 11, title: "", name: "Playlist:", start: at(19), end: at(20) },
      { id: 12, title: "Bad start", start: "soon", end: at(20) },
      null,
      "text",
    ];
    expect(prepareSchedule(reply, now)).toEqual([
      { id: "1", name: "On air", isNow: true, startTime: "20:00", endTime: "21:00" },
      { id: "2", name: "Next", isNow: false, startTime: "21:00", endTime: "23:00" },
      { id: at(21), name: "No id", isNow: false, startTime: "23:00", endTime: "01:00" },
    ]);
  });

  it("uses the name field when the title is empty, and winter time in January", () => {
    const january = new Date("2026-01-10T18:00:00Z");
    const reply = [
      {
        id: 1,
        title: "",
        name: "Fallback",
        start: "2026-01-10T19:00:00Z",
        end: "2026-01-10T20:00:00Z",
      },
    ];
    expect(prepareSchedule(reply, january)).toEqual([
      { id: "1", name: "Fallback", isNow: false, startTime: "20:00", endTime: "21:00" },
    ]);
  });

  it("answers an empty list for a reply that is not an array", () => {
    expect(prepareSchedule({ entries: [] }, now)).toEqual([]);
  });
});
