// The page's side of the host's updater and process facilities: one check, one download and
// install with progress events, and the relaunch. Outside the host there is never an update.
import { invoke, isHostAvailable, listen } from "../bridge/host-bridge";

export interface UpdateInfo {
  /** The host's handle for installing this update. */
  rid: number;
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
}

export type UpdateState = "idle" | "checking" | "available" | "downloading" | "error";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export const UPDATE_CHECK_DELAY_MS = 1800;
export const UPDATE_CHECK_TIMEOUT_MS = 8000;

export async function checkForUpdate(): Promise<UpdateInfo | null> {
  if (!isHostAvailable()) return null;
  const reply = await invoke<UpdateInfo | null>("plugin:updater|check", {
    timeout: UPDATE_CHECK_TIMEOUT_MS,
  });
  return reply ?? null;
}

let nextChannel = 1;

/** Downloads, verifies and installs; resolves once the new build is in place. */
export async function downloadAndInstall(
  update: UpdateInfo,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const channel = `vlm-update-download-${nextChannel++}`;
  const unlisten = await listen<DownloadEvent>(channel, onEvent);
  try {
    await invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent: channel });
  } finally {
    unlisten();
  }
}

export function relaunch(): Promise<void> {
  return invoke<void>("plugin:process|restart");
}
