// The page's own mapping of the station's now-playing document, used when no host is there
// to do it. Optional fields that are absent are left out of the record.
import { rewriteArtworkUrl } from "./artwork-rewrite";
import { fallbackNextTrack, fallbackTrack, type NowPlayingState, type Track } from "./track";

const DEFAULT_ARTIST = "Radio Velmora";

type JsonObject = Record<string, unknown>;

function asObject(value: unknown): JsonObject | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as JsonObject)
    : null;
}

/** A member's text when it is a non-empty string; anything else counts as no value. */
function textOf(object: JsonObject, key: string): string | null {
  const value = object[key];
  return typeof value === "string" && value !== "" ? value : null;
}

function numberOf(object: JsonObject, key: string): number | null {
  const value = object[key];
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/** One song block, or null when it has no song or neither a title nor a text. */
export function mapSongBlock(block: unknown): Track | null {
  const blockObject = asObject(block);
  const song = blockObject ? asObject(blockObject.song) : null;
  if (!blockObject || !song) return null;

  const artist = textOf(song, "artist") ?? DEFAULT_ARTIST;
  const title = textOf(song, "title") ?? textOf(song, "text");
  if (title === null) return null;

  const track: Track = { id: textOf(song, "id") ?? `${artist}-${title}`, artist, title };
  const art = textOf(song, "art");
  if (art !== null) track.artUrl = rewriteArtworkUrl(art);
  const duration = numberOf(blockObject, "duration");
  if (duration !== null) track.duration = duration;
  const elapsed = numberOf(blockObject, "elapsed");
  if (elapsed !== null) track.elapsed = elapsed;
  return track;
}

/** Both tracks of a now-playing document; any value that is not an object gives fallbacks. */
export function mapNowPlayingDocument(document: unknown): NowPlayingState {
  const root = asObject(document);
  return {
    track: (root && mapSongBlock(root.now_playing)) ?? fallbackTrack(),
    nextTrack: (root && mapSongBlock(root.playing_next)) ?? fallbackNextTrack(),
  };
}
