// Interim likes card: shows the store's records plainly; the finished card with sync badges
// and retry buttons comes with the favorites store.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FavoritesStore } from "./use-favorites";

export function LikesCard({ store }: { store: FavoritesStore }) {
  const { favorites } = store;
  return (
    <div className="likes-card">
      <div className="likes-heading">
        <span className="likes-heading-copy">{texts.nav.likes}</span>
        <strong>{String(favorites.length).padStart(2, "0")}</strong>
      </div>
      {favorites.length === 0 ? (
        <div className="likes-empty">
          <strong>{texts.likesEmpty}</strong>
          <span>{texts.likesEmptyHint}</span>
        </div>
      ) : (
        <ul className="likes-list" aria-label={texts.likesLabel}>
          {favorites.map((favorite) => (
            <li key={favorite.clientLikeId} className="likes-list-item">
              <strong>{favorite.title}</strong>
              <em>{favorite.artist}</em>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
