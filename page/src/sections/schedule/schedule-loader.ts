// Fetches the station's programme and prepares the three next entries for the schedule card.
import { SCHEDULE_URL } from "../../config/page-config";

export interface ScheduleEntry {
  id: string;
  name: string;
  isNow: boolean;
  startTime: string;
  endTime: string;
}

const ENTRY_LIMIT = 3;

const timeFormat = new Intl.DateTimeFormat("fr-FR", {
  timeZone: "Europe/Amsterdam",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

function formatTime(date: Date): string {
  return Number.isNaN(date.getTime()) ? "" : timeFormat.format(date);
}

export function cleanProgrammeName(raw: string): string {
  return raw
    .replace(/^playlist\s*:\s*/i, "")
    .replace(/\s*🔴\s*/gu, "")
    .trim();
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function prepareSchedule(reply: unknown, now: Date = new Date()): ScheduleEntry[] {
  if (!Array.isArray(reply)) return [];
  const nowMs = now.getTime();
  const candidates = reply
    .filter((element): element is Record<string, unknown> => {
      return typeof element === "object" && element !== null;
    })
    .map((element) => {
      const startText = text(element.start);
      const start = new Date(startText);
      const end = new Date(text(element.end));
      const name = cleanProgrammeName(text(element.title) || text(element.name));
      const numericId = typeof element.id === "number" ? element.id : undefined;
      const spansNow = start.getTime() <= nowMs && end.getTime() > nowMs;
      return {
        start,
        end,
        entry: {
          id: numericId !== undefined ? String(numericId) : startText,
          name,
          isNow: element.is_now === true || spansNow,
          startTime: formatTime(start),
          endTime: formatTime(end),
        },
      };
    })
    .filter(({ start, end, entry }) => {
      return entry.name !== "" && !Number.isNaN(start.getTime()) && end.getTime() > nowMs;
    });
  // Array sort is stable, so entries with equal starts keep the reply's order.
  candidates.sort((a, b) => a.start.getTime() - b.start.getTime());
  return candidates.slice(0, ENTRY_LIMIT).map(({ entry }) => entry);
}

export async function loadSchedule(): Promise<ScheduleEntry[]> {
  const response = await fetch(SCHEDULE_URL, { cache: "no-store" });
  if (!response.ok) throw new Error(`Schedule request failed: ${response.status}`);
  return prepareSchedule(await response.json());
}
