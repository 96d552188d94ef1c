// Interim card of the label's releases: plain list with working playback; its finished
// layout comes with the records panel.
import { RECORDS_COLLECTION_URL } from "../../config/page-config";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "../mix/feed-item";
import { FeedListRow } from "../mix/feed-list-row";
import type { FeedPlaybackProps } from "../mix/feed-play-button";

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
          <FeedListRow key={item.id} item={item} rowClass="records-list-item" {...playback} />
        ))}
      </ul>
      {playback.mixError && <div className="mix-error">{playback.mixError}</div>}
      <a className="records-link" href={RECORDS_COLLECTION_URL} target="_blank" rel="noreferrer">
        {texts.recordsCollection}
      </a>
    </div>
  );
}
