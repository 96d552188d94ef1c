// The station's local time in Amsterdam, as text and as the three hand angles of the
// schedule card's clock face.
const STATION_TIME_ZONE = "Europe/Amsterdam";

const clockTextFormat = new Intl.DateTimeFormat("fr-FR", {
  timeZone: STATION_TIME_ZONE,
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
});

const clockPartsFormat = new Intl.DateTimeFormat("en-GB", {
  timeZone: STATION_TIME_ZONE,
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
  hourCycle: "h23",
});

export interface ClockReading {
  text: string;
  hourAngle: number;
  minuteAngle: number;
  secondAngle: number;
}

export function readClock(now: Date): ClockReading {
  const parts = clockPartsFormat.formatToParts(now);
  const part = (type: Intl.DateTimeFormatPartTypes) => {
    const value = Number(parts.find((p) => p.type === type)?.value);
    return Number.isFinite(value) ? value : 0;
  };
  const hour = part("hour");
  const minute = part("minute");
  const second = part("second");
  return {
    text: clockTextFormat.format(now),
    hourAngle: (hour % 12) * 30 + minute * 0.5,
    minuteAngle: minute * 6 + second * 0.1,
    secondAngle: second * 6,
  };
}

/** The custom properties the clock face turns its hands by. */
export function clockAngleStyle(clock: ClockReading): Record<string, string> {
  return {
    "--hour-angle": `${clock.hourAngle}deg`,
    "--minute-angle": `${clock.minuteAngle}deg`,
    "--second-angle": `${clock.secondAngle}deg`,
  };
}
