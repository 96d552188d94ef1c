import { describe, expect, it } from "vitest";
import { clockAngleStyle, readClock } from "./clock";

describe("station clock", () => {
  it.each([
    // Summer time: UTC+2.
    ["2026-07-04T19:04:09Z", "21:04:09", 272, 24.9, 54],
    // Winter time: UTC+1.
    ["2026-01-10T19:04:09Z", "20:04:09", 242, 24.9, 54],
    // Midnight in Amsterdam reads as hour 0, not 24.
    ["2026-01-10T23:00:00Z", "00:00:00", 0, 0, 0],
  ])("at %s reads %s", (instant, text, hour, minute, second) => {
    const clock = readClock(new Date(instant));
    expect(clock.text).toBe(text);
    expect(clock.hourAngle).toBeCloseTo(hour);
    expect(clock.minuteAngle).toBeCloseTo(minute);
    expect(clock.secondAngle).toBeCloseTo(second);
  });

  it("hands the angles to the face as degrees", () => {
    expect(clockAngleStyle(readClock(new Date("2026-07-04T13:30:15Z")))).toEqual({
      "--hour-angle": "105deg",
      "--minute-angle": "181.5deg",
      "--second-angle": "90deg",
    });
  });
});
