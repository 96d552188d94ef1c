// Interim: the update flow replaces this with the host updater facility's check. Until it
// lands no update is ever offered, inside the host or outside it.
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  date?: string;
  body?: string;
}

export type UpdateState = "idle" | "checking" | "available" | "downloading" | "error";

export const UPDATE_CHECK_DELAY_MS = 1800;

export async function checkForUpdate(): Promise<UpdateInfo | null> {
  return null;
}
