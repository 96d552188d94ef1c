// Announces a track through the host's notification facility. The listener is asked for
// permission at most once per run; a refusal stands until the next start.
import { invoke, isHostAvailable } from "../bridge/host-bridge";
import { FALLBACK_TRACK_ID, type Track } from "../now-playing/track";

type PermissionState = "default" | "granted" | "denied";

interface NotificationOperations {
  isPermissionGranted: () => Promise<boolean>;
  requestPermission: () => Promise<PermissionState>;
  notify: (title: string, body: string) => Promise<void>;
}

function toPermissionState(answer: unknown): PermissionState {
  return answer === "granted" || answer === "denied" ? answer : "default";
}

function hostNotificationOperations(): NotificationOperations {
  return {
    isPermissionGranted: async () =>
      (await invoke<boolean | null>("plugin:notification|is_permission_granted")) === true,
    requestPermission: async () =>
      toPermissionState(await invoke<string>("plugin:notification|request_permission")),
    notify: async (title, body) => {
      await invoke("plugin:notification|notify", { title, body });
    },
  };
}

export type TrackNotifier = (track: Pick<Track, "id" | "title" | "artist">) => Promise<void>;

export function createTrackNotifier(
  loadOperations: () => NotificationOperations = hostNotificationOperations,
): TrackNotifier {
  let operations: NotificationOperations | null = null;
  let permission: PermissionState = "default";
  let permissionAsked = false;

  return async (track) => {
    if (!isHostAvailable() || track.id === FALLBACK_TRACK_ID) return;
    operations ??= loadOperations();

    let granted =
      permission !== "default" ? permission === "granted" : await operations.isPermissionGranted();
    if (!granted && !permissionAsked) {
      // Set before the answer arrives, so two quick tracks never ask twice.
      permissionAsked = true;
      permission = await operations.requestPermission();
      granted = permission === "granted";
    }
    if (granted) await operations.notify(track.title, track.artist);
  };
}

/** The page's one notifier: its permission memory lasts for the whole run. */
export const notifyTrack: TrackNotifier = createTrackNotifier();
