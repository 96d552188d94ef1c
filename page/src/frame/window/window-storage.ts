// The compact choice and the compact window's position, kept in the page's local storage.
// Storage that throws (disabled, full, blocked) counts as empty and writes are skipped.
import type { PhysicalPosition } from "../../bridge/host-bridge";

export const COMPACT_FLAG_KEY = "vlm.window.compact";
export const COMPACT_POSITION_KEY = "vlm.window.compact.position";

function readItem(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeItem(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // The choice still applies for this run; it is only not remembered.
  }
}

export function readCompactFlag(): boolean {
  return readItem(COMPACT_FLAG_KEY) === "true";
}

export function writeCompactFlag(compact: boolean): void {
  writeItem(COMPACT_FLAG_KEY, compact ? "true" : "false");
}

/** Rounds a reported position, or answers none when a coordinate is not a finite number. */
export function toWholePosition(value: unknown): PhysicalPosition | null {
  if (typeof value !== "object" || value === null) return null;
  const { x, y } = value as Record<string, unknown>;
  if (typeof x !== "number" || typeof y !== "number") return null;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  return { x: Math.round(x), y: Math.round(y) };
}

export function readCompactPosition(): PhysicalPosition | null {
  const stored = readItem(COMPACT_POSITION_KEY);
  if (stored === null) return null;
  try {
    return toWholePosition(JSON.parse(stored));
  } catch {
    return null;
  }
}

export function writeCompactPosition(position: unknown): void {
  const whole = toWholePosition(position);
  if (whole) writeItem(COMPACT_POSITION_KEY, JSON.stringify(whole));
}
