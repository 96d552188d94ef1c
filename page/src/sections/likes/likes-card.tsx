// The "likes" section: every liked track with its sync badge, the waiting count and the
// retry and remove actions.
import { Heart, RefreshCw, X } from "lucide-react";
import { useId } from "react";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import { offersRetry, waitingCount, type FavoriteRecord } from "./favorite-record";
import type { FavoritesStore } from "./use-favorites";

const BADGE_TEXTS: Record<string, string> = {
  pending: texts.syncPending,
  synced: texts.syncSynced,
  failed: texts.syncFailed,
  local: texts.syncLocal,
};

// What a screen reader says about each like's delivery, beside the badge's word.
const SYNC_DESCRIPTIONS: Record<string, string> = {
  pending: texts.syncDescriptionPending,
  synced: texts.syncDescriptionSynced,
  failed: texts.syncDescriptionFailed,
  local: texts.syncDescriptionLocal,
};

const likedAtFormat = new Intl.DateTimeFormat("en-GB", {
  day: "2-digit",
  month: "short",
  hour: "2-digit",
  minute: "2-digit",
});

function formatLikedAt(likedAt: string): string {
  const date = new Date(likedAt);
  return Number.isNaN(date.getTime()) ? likedAt : likedAtFormat.format(date);
}

export function countText(count: number): string {
  return String(count).padStart(2, "0");
}

export function waitingLine(waiting: number): string {
  return waiting > 0 ? `${waiting} ${texts.likesWaiting}` : texts.likesSynced;
}

function LikesItem({ record, store }: { record: FavoriteRecord; store: FavoritesStore }) {
  const status = String(record.syncStatus);
  const descriptionId = useId();
  return (
    <li className="likes-list-item" aria-describedby={descriptionId}>
      {record.artUrl ? (
        <img src={record.artUrl} alt="" draggable={false} />
      ) : (
        <div className="likes-art-fallback">{texts.artFallback}</div>
      )}
      <div>
        <strong>{record.title}</strong>
        <em>{record.artist}</em>
        <small>{`${texts.likedAt} ${formatLikedAt(record.likedAt)}`}</small>
      </div>
      <span className={`likes-sync-badge ${status}`}>{BADGE_TEXTS[status] ?? texts.syncLocal}</span>
      <span id={descriptionId} hidden>
        {SYNC_DESCRIPTIONS[status] ?? texts.syncDescriptionLocal}
      </span>
      <div className="likes-actions">
        {offersRetry(record) && (
          <button
            type="button"
            className="likes-action-button"
            aria-label={`${texts.retrySync}: ${record.title}`}
            aria-describedby={descriptionId}
            onClick={() => store.retryFavoriteSync(record.id)}
          >
            <RefreshCw size={12} />
          </button>
        )}
        <button
          type="button"
          className="likes-action-button likes-remove"
          aria-label={`${texts.removeFavorite}: ${record.title}`}
          aria-describedby={descriptionId}
          onClick={() => store.removeFavorite(record.id)}
        >
          <X size={13} />
        </button>
      </div>
    </li>
  );
}

export function LikesCard({ store }: { store: FavoritesStore }) {
  const { favorites } = store;
  const waiting = waitingCount(favorites);
  return (
    <div className="likes-card">
      <div className="likes-heading">
        <div className="likes-heading-copy">
          <span>{texts.nav.likes}</span>
          <small>{waitingLine(waiting)}</small>
        </div>
        <strong>{countText(favorites.length)}</strong>
      </div>
      {waiting > 0 && (
        <button type="button" className="likes-sync-all" onClick={store.retryUnsentFavorites}>
          <RefreshCw size={12} />
          {texts.retrySync}
        </button>
      )}
      {favorites.length > 0 ? (
        <ul className="likes-list" aria-label={texts.likesLabel}>
          {favorites.map((record) => (
            <LikesItem key={record.clientLikeId} record={record} store={store} />
          ))}
        </ul>
      ) : (
        <div className="likes-empty">
          <Heart size={20} />
          <strong>{texts.likesEmpty}</strong>
          <span>{texts.likesEmptyHint}</span>
        </div>
      )}
    </div>
  );
}
