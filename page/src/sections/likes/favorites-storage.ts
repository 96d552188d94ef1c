// The favorites list in the page's local storage. Whatever loading could not keep is first
// copied under a backup key, so the first write of the repaired list never destroys a like
// that a later version (or a person) could still recover.
import type { FavoriteRecord } from "./favorite-record";

export const FAVORITES_KEY = "vlm.favorite.tracks";
export const FAVORITES_BACKUP_KEY = "vlm.favorite.tracks.backup";

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface FavoritesStorage {
  /** The stored text, or null when there is none or it cannot be read. */
  read(): string | null;
  /** Adds `content` to the backup list; throws when it cannot be written. */
  backUp(content: string): void;
  /** Writes the whole list; throws when it cannot be written (for example, storage full). */
  write(favorites: readonly FavoriteRecord[]): void;
}

interface BackupEntry {
  savedAt: string | null;
  content: string;
}

function earlierBackups(stored: string | null): BackupEntry[] {
  if (stored === null || stored === "") return [];
  try {
    const parsed: unknown = JSON.parse(stored);
    if (Array.isArray(parsed)) return parsed as BackupEntry[];
  } catch {
    // kept below as it is
  }
  return [{ savedAt: null, content: stored }];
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
      const target = storage();
      const entries = earlierBackups(target.getItem(FAVORITES_BACKUP_KEY));
      entries.push({ savedAt: new Date().toISOString(), content });
      target.setItem(FAVORITES_BACKUP_KEY, JSON.stringify(entries));
    },
    write(favorites) {
      storage().setItem(FAVORITES_KEY, JSON.stringify(favorites));
    },
  };
}
