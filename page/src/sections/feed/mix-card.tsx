// The "saturdayMix" section: the latest mix featured, the next two listed, all playable.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";
import { FeedEmpty, FeedError, FeedList, LoadingBadge } from "./feed-list";
import { FeedPlayButton, type FeedPlaybackProps } from "./feed-play-button";

const LISTED_MIXES = 2;

export function MixCard({ mixes, ...playback }: { mixes: FeedItem[] } & FeedPlaybackProps) {
  if (mixes.length === 0) {
    return (
      <div className="mix-card">
        <FeedEmpty label={texts.nav.saturdayMix} message={texts.soundCloudFeedUnavailable} />
      </div>
    );
  }
  const [feature, ...rest] = mixes;
  const loading = feature.id === playback.loadingMix;
  return (
    <div className="mix-card">
      <div className={loading ? "mix-feature loading" : "mix-feature"}>
        {feature.artUrl ? (
          <img src={feature.artUrl} alt="" draggable={false} />
        ) : (
          <div className="mix-art-fallback">{texts.artFallback}</div>
        )}
        <div className="mix-feature-copy">
          <span>{texts.nav.saturdayMix}</span>
          <h2>{feature.title}</h2>
          <p>{feature.publishedAt}</p>
          {loading && <LoadingBadge />}
        </div>
        <FeedPlayButton item={feature} size="feature" {...playback} />
      </div>
      <FeedList
        items={rest.slice(0, LISTED_MIXES)}
        listClass="mix-list"
        rowClass="mix-list-item"
        label={texts.nav.saturdayMix}
        {...playback}
      />
      <FeedError error={playback.mixError} />
    </div>
  );
}
