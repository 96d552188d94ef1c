// Announces each new live track once while the stream plays. The id is remembered before
// the notifier runs, so a failed announcement is not repeated.
import { useEffect, useRef } from "react";
import type { Track } from "../../now-playing/track";
import type { TrackNotifier } from "../../notifications/track-notifier";

export function useTrackNotification(
  isPlaying: boolean,
  track: Track,
  notify: TrackNotifier,
): void {
  const lastNotified = useRef<string | null>(null);
  useEffect(() => {
    if (!isPlaying || track.id === lastNotified.current) return;
    lastNotified.current = track.id;
    notify(track).catch(() => {});
  }, [isPlaying, track, notify]);
}
