// Interim card of the Saturday mixes: plain list with working playback; its finished
// layout comes with the mix panel.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";
import { FeedListRow } from "./feed-list-row";
import type { FeedPlaybackProps } from "./feed-play-button";

const SHOWN_MIXES = 3;

export function MixCard({ mixes, ...playback }: { mixes: FeedItem[] } & FeedPlaybackProps) {
  if (mixes.length === 0) {
    return (
      <div className="mix-card">
        <div className="mix-empty">
          <span>{texts.nav.saturdayMix}</span>
          <strong>{texts.soundCloudFeedUnavailable}</strong>
        </div>
      </div>
    );
  }
  return (
    <div className="mix-card">
      <ul className="mix-list" aria-label={texts.nav.saturdayMix}>
        {mixes.slice(0, SHOWN_MIXES).map((item) => (
          <FeedListRow key={item.id} item={item} rowClass="mix-list-item" {...playback} />
        ))}
      </ul>
      {playback.mixError && <div className="mix-error">{playback.mixError}</div>}
    </div>
  );
}
