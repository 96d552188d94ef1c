// The listener's liked tracks and their delivery to the station's website. Each record keeps
// its own sync status; nothing is resent on its own, only the two retry actions send again.
import type { Track } from "../../now-playing/track";
import {
  loadFavorites,
  newClientLikeId,
  offersRetry,
  type FavoriteRecord,
} from "./favorite-record";
import type { FavoritesStorage } from "./favorites-storage";
import type { LikeDelivery } from "./like-delivery";

export const LIKE_SYNC_FAILED = "VLM like WordPress sync failed.";
export const LIKE_DELETE_FAILED = "VLM like WordPress delete failed.";
export const FAVORITES_SAVE_FAILED =
  "VLM favorites could not be saved; they are kept for this run.";
export const FAVORITES_BACKUP_FAILED =
  "VLM favorites backup failed; what could not be loaded is not kept.";
const GENERIC_SYNC_ERROR = "WordPress sync failed";

export interface Logger {
  warn(message: string, failure?: unknown): void;
}

export interface FavoritesStoreDeps {
  storage: FavoritesStorage;
  delivery: LikeDelivery;
  logger?: Logger;
  now?: () => Date;
}

export interface FavoritesStore {
  favorites: () => FavoriteRecord[];
  subscribe: (listener: () => void) => () => void;
  /** Writes the list to storage; called after the first display and after every change. */
  save: () => void;
  toggle: (track: Pick<Track, "id" | "artist" | "title" | "artUrl">) => void;
  remove: (id: string) => void;
  retry: (id: string) => void;
  retryUnsent: () => void;
}

function withoutError(record: FavoriteRecord): FavoriteRecord {
  const { syncError, ...rest } = record;
  void syncError;
  return rest as FavoriteRecord;
}

export function createFavoritesStore(deps: FavoritesStoreDeps): FavoritesStore {
  const logger = deps.logger ?? console;
  const now = deps.now ?? (() => new Date());
  const loaded = loadFavorites(deps.storage.read());
  let list = loaded.favorites;
  let unsavedBackup = loaded.discarded;
  let saveFailureReported = false;
  const listeners = new Set<() => void>();

  function setList(next: FavoriteRecord[]) {
    if (next === list) return;
    list = next;
    for (const listener of listeners) listener();
  }

  // A reply concerns the like it was sent for (its track and its client like id), not every
  // like of the same track: after an unlike and a new like, the first like's late reply must
  // not mark the new record delivered. A reply whose like was removed meanwhile finds nothing.
  function updateLike(sent: FavoriteRecord, change: (record: FavoriteRecord) => FavoriteRecord) {
    const isSent = (record: FavoriteRecord) =>
      record.id === sent.id && record.clientLikeId === sent.clientLikeId;
    if (!list.some(isSent)) return;
    setList(list.map((record) => (isSent(record) ? change(record) : record)));
  }

  function deliver(record: FavoriteRecord) {
    updateLike(record, (current) => ({ ...withoutError(current), syncStatus: "pending" }));
    deps.delivery.sendLike(record).then(
      () => updateLike(record, (current) => ({ ...withoutError(current), syncStatus: "synced" })),
      (failure: unknown) => {
        logger.warn(LIKE_SYNC_FAILED, failure);
        const syncError = failure instanceof Error ? failure.message : GENERIC_SYNC_ERROR;
        updateLike(record, (current) => ({ ...current, syncStatus: "failed", syncError }));
      },
    );
  }

  function unlikeAndRemove(record: FavoriteRecord) {
    deps.delivery
      .sendUnlike(record)
      .catch((failure: unknown) => logger.warn(LIKE_DELETE_FAILED, failure));
    setList(list.filter((entry) => entry.id !== record.id));
  }

  function save() {
    // The backup is best-effort and tried once: the list in memory holds every like made in
    // this run, so a failed backup must never keep it from being written.
    if (unsavedBackup !== null) {
      const content = unsavedBackup;
      unsavedBackup = null;
      try {
        deps.storage.backUp(content);
      } catch (failure) {
        logger.warn(FAVORITES_BACKUP_FAILED, failure);
      }
    }
    try {
      deps.storage.write(list);
      saveFailureReported = false;
    } catch (failure) {
      if (!saveFailureReported) logger.warn(FAVORITES_SAVE_FAILED, failure);
      saveFailureReported = true;
    }
  }

  return {
    favorites: () => list,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    save,
    toggle(track) {
      const existing = list.find((record) => record.id === track.id);
      if (existing) {
        unlikeAndRemove(existing);
        return;
      }
      const record: FavoriteRecord = {
        id: track.id,
        artist: track.artist,
        title: track.title,
        ...(track.artUrl ? { artUrl: track.artUrl } : {}),
        likedAt: now().toISOString(),
        clientLikeId: newClientLikeId(),
        syncStatus: "pending",
      };
      setList([record, ...list]);
      deliver(record);
    },
    remove(id) {
      const existing = list.find((record) => record.id === id);
      if (existing) unlikeAndRemove(existing);
    },
    retry(id) {
      const existing = list.find((record) => record.id === id);
      if (existing && existing.syncStatus !== "pending") deliver(existing);
    },
    retryUnsent() {
      for (const record of list.filter(offersRetry)) deliver(record);
    },
  };
}
