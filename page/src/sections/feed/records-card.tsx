// The "records" section: the label's latest release featured with a link to the whole
// collection, the next four listed, all playable like mixes.
import { ExternalLink } from "lucide-react";
import { RECORDS_COLLECTION_URL } from "../../config/page-config";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";
import { FeedEmpty, FeedError, FeedList, LoadingBadge } from "./feed-list";
import { FeedPlayButton, type FeedPlaybackProps } from "./feed-play-button";

const LISTED_RECORDS = 4;

export function RecordsCard({ records, ...playback }: { records: FeedItem[] } & FeedPlaybackProps) {
  if (records.length === 0) {
    return (
      <div className="records-card">
        <FeedEmpty label={texts.recordsBrand} message={texts.recordsEmpty} />
      </div>
    );
  }
  const [feature, ...rest] = records;
  const loading = feature.id === playback.loadingMix;
  return (
    <div className="records-card">
      <div className={loading ? "records-feature loading" : "records-feature"}>
        {feature.artUrl ? (
          <img className="records-artwork" src={feature.artUrl} alt="" draggable={false} />
        ) : (
          <div className="records-artwork records-art-fallback">{texts.artFallback}</div>
        )}
        <div className="records-copy">
          <span>{texts.recordsBrand}</span>
          <h2>{feature.title}</h2>
          <p>{texts.recordsSubtitle}</p>
          <em>{feature.duration || feature.publishedAt}</em>
          {loading && <LoadingBadge />}
          <a
            className="records-link"
            href={RECORDS_COLLECTION_URL}
            target="_blank"
            rel="noreferrer"
          >
            <ExternalLink size={13} />
            {texts.recordsCollection}
          </a>
        </div>
        <FeedPlayButton item={feature} size="feature" {...playback} />
      </div>
      <FeedList
        items={rest.slice(0, LISTED_RECORDS)}
        listClass="records-list"
        rowClass="records-list-item"
        label={texts.recordsLabel}
        {...playback}
      />
      <FeedError error={playback.mixError} />
    </div>
  );
}
