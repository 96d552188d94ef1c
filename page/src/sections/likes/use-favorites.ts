// Interim: the favorites store replaces this hook. Until it lands nothing is liked and the
// heart does nothing, so no like can be lost or half-sent.
import type { Track } from "../../now-playing/track";

export interface FavoriteRecord {
  id: string;
  artist: string;
  title: string;
  artUrl?: string;
  likedAt: string;
  clientLikeId: string;
  syncStatus: string;
  syncError?: string;
}

export interface FavoritesStore {
  favorites: FavoriteRecord[];
  isFavorite: boolean;
  toggleFavorite: () => void;
  removeFavorite: (id: string) => void;
  retryFavoriteSync: (id: string) => void;
  retryUnsentFavorites: () => void;
}

const noop = () => {};

export function useFavorites(track: Track): FavoritesStore {
  void track;
  return {
    favorites: [],
    isFavorite: false,
    toggleFavorite: noop,
    removeFavorite: noop,
    retryFavoriteSync: noop,
    retryUnsentFavorites: noop,
  };
}
