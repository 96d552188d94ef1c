// One row of a feed list (mixes or records): title, detail line and the small play button.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";
import { FeedPlayButton, type FeedPlaybackProps } from "./feed-play-button";

export function FeedListRow({
  item,
  rowClass,
  ...playback
}: { item: FeedItem; rowClass: string } & FeedPlaybackProps) {
  const loading = item.id === playback.loadingMix;
  return (
    <li className={loading ? `${rowClass} loading` : rowClass}>
      <strong>{item.title}</strong>
      <em>{loading ? texts.loadingAudio : item.duration || item.publishedAt}</em>
      <FeedPlayButton
        item={item}
        className="mix-mini-play"
        spinnerClass="spinner tiny"
        {...playback}
      />
    </li>
  );
}
