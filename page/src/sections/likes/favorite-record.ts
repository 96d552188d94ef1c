// The liked-track record as kept in local storage, how a stored list is read back (with its
// repairs), and the like payload sent to the station's website for a record.
import { APP_VERSION, LIKE_SOURCE } from "../../config/page-config";

export type SyncStatus = "local" | "pending" | "synced" | "failed";

export interface FavoriteRecord {
  id: string;
  artist: string;
  title: string;
  artUrl?: string;
  likedAt: string;
  clientLikeId: string;
  /** One of the four statuses; a stored record may carry any other text, kept as it is. */
  syncStatus: SyncStatus | string;
  syncError?: string;
  /** Fields written by other versions survive loading and are written back unchanged. */
  [other: string]: unknown;
}

export interface LikePayload {
  appVersion: string;
  artUrl?: string;
  artist: string;
  clientLikeId: string;
  likedAt: string;
  source: string;
  title: string;
  trackId: string;
}

export interface LoadedFavorites {
  favorites: FavoriteRecord[];
  /**
   * What loading could not keep, to be saved elsewhere before the list is written back:
   * the whole stored text when it was unreadable, else the dropped elements; null when
   * nothing was lost.
   */
  discarded: string | null;
}

export function newClientLikeId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") {
    return crypto.randomUUID();
  }
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

function isRecordLike(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return ["id", "artist", "title", "likedAt"].every((key) => typeof record[key] === "string");
}

function repair(stored: Record<string, unknown>): FavoriteRecord {
  const clientLikeId =
    typeof stored.clientLikeId === "string" && stored.clientLikeId !== ""
      ? stored.clientLikeId
      : newClientLikeId();
  // A record still "pending" was being delivered when the player quit; whether the website
  // got it is unknown, so it loads as never sent and the retry buttons can send it again.
  const status = stored.syncStatus;
  const syncStatus =
    status === undefined || status === null || status === "pending" ? "local" : status;
  return { ...stored, clientLikeId, syncStatus } as FavoriteRecord;
}

/** Reads the stored text of the list; anything unreadable gives an empty list. */
export function loadFavorites(stored: string | null): LoadedFavorites {
  if (stored === null || stored === "") return { favorites: [], discarded: null };
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return { favorites: [], discarded: stored };
  }
  if (!Array.isArray(parsed)) return { favorites: [], discarded: stored };
  const kept = parsed.filter(isRecordLike);
  const dropped = parsed.filter((element) => !isRecordLike(element));
  return {
    favorites: kept.map(repair),
    discarded: dropped.length > 0 ? JSON.stringify(dropped) : null,
  };
}

/** The payload for a record, its keys in the order the website's endpoint expects. */
export function likePayload(record: FavoriteRecord): LikePayload {
  const payload: LikePayload = { appVersion: APP_VERSION } as LikePayload;
  if (typeof record.artUrl === "string") payload.artUrl = record.artUrl;
  payload.artist = record.artist;
  payload.clientLikeId = record.clientLikeId;
  payload.likedAt = record.likedAt;
  payload.source = LIKE_SOURCE;
  payload.title = record.title;
  payload.trackId = record.id;
  return payload;
}

/** Records whose like has not been confirmed by the website. */
export function waitingCount(favorites: readonly FavoriteRecord[]): number {
  return favorites.filter((record) => record.syncStatus !== "synced").length;
}

export function offersRetry(record: FavoriteRecord): boolean {
  return record.syncStatus === "failed" || record.syncStatus === "local";
}
