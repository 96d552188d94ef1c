import { useEffect, useState } from "react";
import { readClock, type ClockReading } from "./clock";

export const CLOCK_PERIOD_MS = 1000;

export function useClock(): ClockReading {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), CLOCK_PERIOD_MS);
    return () => clearInterval(timer);
  }, []);
  return readClock(now);
}
