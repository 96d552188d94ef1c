import { Heart, Volume2 } from "lucide-react";
import type { LiveStreamState } from "../../engine/live-stream-types";
import type { FavoritesStore } from "../../sections/likes/use-favorites";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { NowShowing } from "./now-showing";
import { PrimaryControl, VolumeSlider } from "./player-controls";

interface ControlBarProps {
  engine: LiveStreamState;
  showing: NowShowing;
  favorites: FavoritesStore;
  onPrimary: () => void;
}

export function ControlBar({ engine, showing, favorites, onPrimary }: ControlBarProps) {
  const liked = favorites.isFavorite;
  return (
    <footer className="control-bar" data-no-drag="true">
      <div className="control-row">
        <div className="volume-control">
          <Volume2 size={19} />
          <VolumeSlider volume={engine.volume} onVolume={engine.setVolume} />
        </div>
        <PrimaryControl
          className="primary-control"
          audible={showing.audible}
          busy={showing.busy}
          onToggle={onPrimary}
        />
        <img
          className="footer-brand-image"
          src="/assets/vlm-title-gold.png"
          alt={texts.brandName}
          draggable={false}
        />
        <button
          type="button"
          className={liked ? "favorite-control active" : "favorite-control"}
          aria-label={liked ? texts.removeFavorite : texts.addFavorite}
          onClick={favorites.toggleFavorite}
        >
          <Heart size={21} fill={liked ? "currentColor" : "none"} />
        </button>
      </div>
    </footer>
  );
}
