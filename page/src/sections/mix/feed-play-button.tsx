// The play button of a mix or a release: a spinner while its audio starts, else play/pause.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";

export interface FeedPlaybackProps {
  playingMix: string | null;
  loadingMix: string | null;
  mixError: string | null;
  playOrStop: (item: FeedItem) => void;
}

interface FeedPlayButtonProps extends Omit<FeedPlaybackProps, "mixError"> {
  item: FeedItem;
  className: string;
  spinnerClass: string;
}

export function FeedPlayButton({
  item,
  className,
  spinnerClass,
  playingMix,
  loadingMix,
  playOrStop,
}: FeedPlayButtonProps) {
  const playing = item.id === playingMix;
  const loading = item.id === loadingMix;
  const classes = [className, playing && "active", loading && "loading"].filter(Boolean);
  return (
    <button
      type="button"
      className={classes.join(" ")}
      aria-label={`${playing ? texts.stop : texts.play} ${item.title}`}
      disabled={!item.audioUrl || loading}
      onClick={() => playOrStop(item)}
    >
      {loading ? (
        <span className={spinnerClass} />
      ) : (
        <img
          className="playback-button-image"
          src={playing ? "/assets/pause.png" : "/assets/play.png"}
          alt=""
          draggable={false}
        />
      )}
    </button>
  );
}
