// Now-playing polling for the live stream engine: one fetch at once and then on its period,
// answers checked for shape, and an older answer never replacing a newer one.
import {
  fallbackNextTrack,
  fallbackTrack,
  type NowPlayingState,
  type Track,
} from "../now-playing/track";
import type { EngineClock, TimerHandle } from "./engine-deps";
import { METADATA_PERIOD_MS } from "./live-stream-constants";

function isTrack(value: unknown): value is Track {
  if (typeof value !== "object" || value === null) return false;
  const track = value as Record<string, unknown>;
  return (
    typeof track.id === "string" &&
    typeof track.artist === "string" &&
    typeof track.title === "string"
  );
}

function sameTrack(a: Track, b: Track): boolean {
  return (
    a.id === b.id &&
    a.artist === b.artist &&
    a.title === b.title &&
    a.artUrl === b.artUrl &&
    a.duration === b.duration &&
    a.elapsed === b.elapsed
  );
}

/** `next`, or `current` itself when both describe the same track (listeners see no change). */
export function keepSameTrack(current: Track, next: Track): Track {
  return sameTrack(current, next) ? current : next;
}

export class NowPlayingPoll {
  private timer: TimerHandle | null = null;
  private requests = 0;
  private applied = 0;
  private stopped = false;

  constructor(
    private readonly clock: EngineClock,
    private readonly fetchNowPlaying: () => Promise<NowPlayingState>,
    private readonly apply: (tracks: NowPlayingState) => void,
  ) {}

  /** Fetches at once and then on its period, until stop(). */
  start(): void {
    if (this.stopped || this.timer !== null) return;
    void this.refresh();
    this.timer = this.clock.setInterval(() => void this.refresh(), METADATA_PERIOD_MS);
  }

  readonly refresh = async (): Promise<void> => {
    const request = ++this.requests;
    let reply: NowPlayingState;
    try {
      reply = await this.fetchNowPlaying();
    } catch {
      return; // the last good tracks stay
    }
    // Polls overlap when the station is slow; an older answer never replaces a newer one.
    if (this.stopped || request < this.applied) return;
    this.applied = request;
    this.apply({
      track: isTrack(reply?.track) ? reply.track : fallbackTrack(),
      nextTrack: isTrack(reply?.nextTrack) ? reply.nextTrack : fallbackNextTrack(),
    });
  };

  /** No further fetch starts, and no answer still under way is applied. */
  stop(): void {
    this.stopped = true;
    if (this.timer !== null) this.clock.clearInterval(this.timer);
    this.timer = null;
  }
}
