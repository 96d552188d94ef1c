// Adapts the favorites store to the frame: one store for the page's life, saved after the
// first display and after every change of the list.
import { useEffect, useState, useSyncExternalStore } from "react";
import type { Track } from "../../now-playing/track";
import type { FavoriteRecord } from "./favorite-record";
import { createFavoritesStorage } from "./favorites-storage";
import { createFavoritesStore, type FavoritesStore as Store } from "./favorites-store";
import { createLikeDelivery } from "./like-delivery";

export type { FavoriteRecord } from "./favorite-record";

export interface FavoritesStore {
  favorites: FavoriteRecord[];
  isFavorite: boolean;
  toggleFavorite: () => void;
  removeFavorite: (id: string) => void;
  retryFavoriteSync: (id: string) => void;
  retryUnsentFavorites: () => void;
}

export function useFavorites(track: Track): FavoritesStore {
  const [store] = useState<Store>(() =>
    createFavoritesStore({ storage: createFavoritesStorage(), delivery: createLikeDelivery() }),
  );
  const favorites = useSyncExternalStore(store.subscribe, store.favorites);

  useEffect(() => {
    store.save();
  }, [store, favorites]);

  return {
    favorites,
    isFavorite: favorites.some((record) => record.id === track.id),
    toggleFavorite: () => store.toggle(track),
    removeFavorite: store.remove,
    retryFavoriteSync: store.retry,
    retryUnsentFavorites: store.retryUnsent,
  };
}
