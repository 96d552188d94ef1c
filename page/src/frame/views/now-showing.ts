// What the frame shows, derived afresh at every render from the engine and the mix state.
import type { LiveStreamState, LiveStreamStatus } from "../../engine/live-stream-types";
import type { FeedItem } from "../../sections/feed/feed-item";
import { interfaceTexts as texts } from "../../texts/interface-texts";

export const STATUS_LABELS: Record<LiveStreamStatus, string> = {
  connecting: texts.statusConnecting,
  buffering: texts.statusLive,
  reconnecting: texts.statusReconnecting,
  live: texts.statusLive,
  idle: texts.statusIdle,
};

const LONG_TITLE = 30;
const VERY_LONG_TITLE = 52;
const LONG_ARTIST = 42;

// String lengths are UTF-16 code units, which is what `length` counts.
export function titleClass(title: string): string | undefined {
  if (title.length > VERY_LONG_TITLE) return "is-very-long-title";
  if (title.length > LONG_TITLE) return "is-long-title";
  return undefined;
}

export function artistClass(artist: string): string | undefined {
  return artist.length > LONG_ARTIST ? "is-long-artist" : undefined;
}

export interface MixMarks {
  playingMix: string | null;
  loadingMix: string | null;
}

export function findShownItem(
  mixList: readonly FeedItem[],
  recordsList: readonly FeedItem[],
  marks: MixMarks,
): FeedItem | undefined {
  const id = marks.playingMix ?? marks.loadingMix;
  if (id === null) return undefined;
  return [...mixList, ...recordsList].find((item) => item.id === id);
}

export interface NowShowing {
  title: string;
  artist: string;
  artwork: string | undefined;
  statusLabel: string;
  eyebrow: string;
  audible: boolean;
  busy: boolean;
}

export function describeNowShowing(
  engine: Pick<LiveStreamState, "track" | "status" | "isPlaying" | "isLoading">,
  shownItem: FeedItem | undefined,
  marks: MixMarks,
): NowShowing {
  const statusLabel = STATUS_LABELS[engine.status] ?? texts.statusIdle;
  let eyebrow = statusLabel;
  if (shownItem) eyebrow = marks.loadingMix !== null ? texts.loading : texts.currentAudioPlaying;
  return {
    title: shownItem ? shownItem.title : engine.track.title,
    artist: shownItem ? texts.brandName : engine.track.artist,
    artwork: (shownItem ? shownItem.artUrl : engine.track.artUrl) || undefined,
    statusLabel,
    eyebrow,
    audible: engine.isPlaying || marks.playingMix !== null,
    busy: engine.isLoading || marks.loadingMix !== null,
  };
}

/** The artwork to draw, or none when it is missing or the same address already failed. */
export function artworkToDraw(
  artwork: string | undefined,
  failedArtwork: string | null,
): string | undefined {
  return artwork && artwork !== failedArtwork ? artwork : undefined;
}
