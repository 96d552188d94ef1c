// Interim card of the label's releases: plain list with working playback; its finished
// layout comes with the records panel.
import { RECORDS_COLLECTION_URL } from "../../config/page-config";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "../mix/feed-item";
import { FeedPlayButton, type FeedPlaybackProps } from "../mix/feed-play-button";

export function RecordsCard({ records, ...playback }: { records: FeedItem[] } & FeedPlaybackProps) {
  if (records.length === 0) {
    return (
      <div className="records-card">
        <div className="mix-empty">
          <span>{texts.nav.records}</span>
          <strong>{texts.recordsEmpty}</strong>
        </div>
      </div>
    );
  }
  return (
    <div className="records-card">
      <ul className="records-list" aria-label={texts.recordsLabel}>
        {records.map((item) => (
          <li key={item.id} className="records-list-item">
            <strong>{item.title}</strong>
            <em>
              {item.id === playback.loadingMix
                ? texts.loadingAudio
                : item.duration || item.publishedAt}
            </em>
            <FeedPlayButton
              item={item}
              className="mix-mini-play"
              spinnerClass="spinner tiny"
              {...playback}
            />
          </li>
        ))}
      </ul>
      {playback.mixError && <div className="mix-error">{playback.mixError}</div>}
      <a className="records-link" href={RECORDS_COLLECTION_URL} target="_blank" rel="noreferrer">
        {texts.recordsCollection}
      </a>
    </div>
  );
}
