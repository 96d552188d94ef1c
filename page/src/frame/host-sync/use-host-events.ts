// The host's events: the menu bar's four and the system's wake-up. One subscription per event
// lives as long as the frame; each handler reads the actions of the latest render, so
// re-renders (a fast volume drag) never renew or double the subscriptions, and every event
// acts on the state of its moment.
import { useEffect, useRef } from "react";
import { listen } from "../../bridge/host-bridge";
import type { LiveStreamState } from "../../engine/live-stream-types";
import { holdSubscription } from "./subscription";
import { nudgedVolume, volumeFromPayload } from "./volume";

export const HOST_EVENTS = {
  togglePlayback: "vlm-toggle-playback",
  toggleCompact: "vlm-toggle-compact",
  volumeSet: "vlm-volume-set",
  volumeNudge: "vlm-volume-nudge",
  systemResumed: "vlm-system-resumed",
} as const;

export interface HostEventActions {
  togglePrimary: () => void;
  toggleView: () => void;
  setVolume: LiveStreamState["setVolume"];
  /** The machine woke from sleep: a stream the listener wants reconnects at once. */
  resumeStream: () => void;
}

export function useHostEvents(actions: HostEventActions): void {
  const latest = useRef(actions);
  useEffect(() => {
    latest.current = actions;
  });

  useEffect(() => {
    const handlers: Record<string, (payload: unknown) => void> = {
      [HOST_EVENTS.togglePlayback]: () => latest.current.togglePrimary(),
      [HOST_EVENTS.toggleCompact]: () => latest.current.toggleView(),
      [HOST_EVENTS.volumeSet]: (payload) => {
        const volume = volumeFromPayload(payload);
        if (volume !== null) latest.current.setVolume(volume);
      },
      [HOST_EVENTS.volumeNudge]: (payload) => {
        if (nudgedVolume(0, payload) === null) return;
        latest.current.setVolume((current) => nudgedVolume(current, payload) ?? current);
      },
      [HOST_EVENTS.systemResumed]: () => latest.current.resumeStream(),
    };
    const withdrawals = Object.entries(handlers).map(([event, handler]) =>
      holdSubscription(() => listen(event, handler)),
    );
    return () => withdrawals.forEach((withdraw) => withdraw());
  }, []);
}
