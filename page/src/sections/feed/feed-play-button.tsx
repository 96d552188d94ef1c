// The play button of a mix or a release, in its large (feature) or small (list) form: a
// spinner while its audio starts, else the pause or play image.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";

/** What every feed card gets from the frame's mix playback. */
export interface FeedPlaybackProps {
  playingMix: string | null;
  loadingMix: string | null;
  mixError: string | null;
  playOrStop: (item: FeedItem) => void;
}

interface FeedPlayButtonProps extends Omit<FeedPlaybackProps, "mixError"> {
  item: FeedItem;
  size: "feature" | "mini";
}

export function FeedPlayButton({
  item,
  size,
  playingMix,
  loadingMix,
  playOrStop,
}: FeedPlayButtonProps) {
  const playing = item.id === playingMix;
  const loading = item.id === loadingMix;
  const classes =
    size === "feature"
      ? ["mix-play-button", playing && "active", loading && "loading"]
      : ["mix-mini-play", playing && "active"];
  return (
    <button
      type="button"
      className={classes.filter(Boolean).join(" ")}
      aria-label={`${playing ? texts.stop : texts.play} ${item.title}`}
      disabled={!item.audioUrl || loading}
      onClick={() => playOrStop(item)}
    >
      {loading ? (
        <span className={size === "feature" ? "spinner small" : "spinner tiny"} />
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
