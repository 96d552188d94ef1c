// Volumes arriving from the menu bar are clamped to 0..1; anything that is not a finite
// number is ignored rather than handed to the media element.
export function clampVolume(value: number): number {
  return Math.min(1, Math.max(0, value));
}

export function volumeFromPayload(payload: unknown): number | null {
  return typeof payload === "number" && Number.isFinite(payload) ? clampVolume(payload) : null;
}

export function nudgedVolume(current: number, step: unknown): number | null {
  if (typeof step !== "number" || !Number.isFinite(step)) return null;
  return clampVolume(current + step);
}
