// The favorites list in the page's local storage, and one bounded backup of whatever loading
// could not keep, so that a like a later version (or a person) could still recover is not
// simply overwritten by the first write of the repaired list.
import type { FavoriteRecord } from "./favorite-record";

export const FAVORITES_KEY = "vlm.favorite.tracks";
export const FAVORITES_BACKUP_KEY = "vlm.favorite.tracks.backup";

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The backup's stored text never exceeds this many characters (UTF-16 code units). */
export const FAVORITES_BACKUP_LIMIT = 256 * 1024;

export interface FavoritesStorage {
  /** The stored text, or null when there is none or it cannot be read. */
  read(): string | null;
  /** Replaces the backup with `content`, cut to the limit; throws when it cannot be written. */
  backUp(content: string): void;
  /** Writes the whole list; throws when it cannot be written (for example, storage full). */
  write(favorites: readonly FavoriteRecord[]): void;
}

/**
 * The backup's text: a JSON array with one `{savedAt, content}` entry, the form earlier builds
 * append to. Content too long for the limit keeps its beginning (where the newest likes are)
 * and records its full length in `truncatedFrom`.
 */
export function backupText(content: string, savedAt: string): string {
  let kept = content.length;
  for (;;) {
    const entry: Record<string, unknown> = { savedAt, content: content.slice(0, kept) };
    if (kept < content.length) entry.truncatedFrom = content.length;
    const text = JSON.stringify([entry]);
    if (text.length <= FAVORITES_BACKUP_LIMIT) return text;
    // Escapes make the text longer than the content; shrink in proportion, with a margin.
    kept = Math.max(0, Math.floor((kept * FAVORITES_BACKUP_LIMIT) / text.length) - 64);
  }
}

export function createFavoritesStorage(
  storage: () => KeyValueStorage = () => window.localStorage,
): FavoritesStorage {
  return {
    read() {
      try {
        return storage().getItem(FAVORITES_KEY);
      } catch {
        return null;
      }
    },
    backUp(content) {
      storage().setItem(FAVORITES_BACKUP_KEY, backupText(content, new Date().toISOString()));
    },
    write(favorites) {
      storage().setItem(FAVORITES_KEY, JSON.stringify(favorites));
    },
  };
}
