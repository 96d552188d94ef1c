// The pieces the mix card and the records card share: the list of further items under the
// featured one, the loading badge, the error line and the empty box.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";
import { FeedPlayButton, type FeedPlaybackProps } from "./feed-play-button";

interface FeedListProps extends FeedPlaybackProps {
  items: FeedItem[];
  listClass: string;
  rowClass: string;
  label: string;
}

export function FeedList({ items, listClass, rowClass, label, ...playback }: FeedListProps) {
  if (items.length === 0) return null;
  return (
    <ul className={listClass} aria-label={label}>
      {items.map((item) => {
        const loading = item.id === playback.loadingMix;
        return (
          <li key={item.id} className={loading ? `${rowClass} loading` : rowClass}>
            {item.artUrl && <img src={item.artUrl} alt="" draggable={false} />}
            <div>
              <strong>{item.title}</strong>
              <em>{loading ? texts.loadingAudio : item.duration || item.publishedAt}</em>
            </div>
            <FeedPlayButton item={item} size="mini" {...playback} />
          </li>
        );
      })}
    </ul>
  );
}

export function LoadingBadge() {
  return (
    <em className="mix-loading-badge">
      <span className="loading-pulse" />
      {texts.loadingAudio}
    </em>
  );
}

export function FeedError({ error }: { error: string | null }) {
  return error ? <div className="mix-error">{error}</div> : null;
}

export function FeedEmpty({ label, message }: { label: string; message: string }) {
  return (
    <div className="mix-empty">
      <span>{label}</span>
      <strong>{message}</strong>
    </div>
  );
}
