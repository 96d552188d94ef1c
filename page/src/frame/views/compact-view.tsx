import { Volume2 } from "lucide-react";
import { motion } from "motion/react";
import type { LiveStreamState } from "../../engine/live-stream-types";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import { Waveform } from "../../waveform/waveform";
import type { NowShowing } from "./now-showing";
import { useViewTransition } from "./view-transition";
import { PrimaryControl, VolumeSlider } from "./player-controls";

const VIEW_SECONDS = 0.35;

interface CompactViewProps {
  engine: LiveStreamState;
  showing: NowShowing;
  onPrimary: () => void;
  onFull: () => void;
}

export function CompactView({ engine, showing, onPrimary, onFull }: CompactViewProps) {
  const transition = useViewTransition(VIEW_SECONDS);
  return (
    <motion.div
      className="compact-layout"
      initial={{ opacity: 0, y: 8 }}
      animate={{ opacity: 1, y: 0 }}
      exit={{ opacity: 0, y: -8 }}
      transition={transition}
    >
      <PrimaryControl
        className="primary-control compact-control"
        audible={showing.audible}
        busy={showing.busy}
        onToggle={onPrimary}
      />
      <div className="compact-copy">
        <div className="eyebrow">
          <span className="live-dot live" />
          {showing.eyebrow}
        </div>
        <h1>{showing.title}</h1>
        <p>{showing.artist}</p>
      </div>
      <Waveform active={engine.isPlaying} analyser={engine.analyser} compact />
      {/* Pinned top right, so it comes before the volume pinned bottom right. */}
      <button
        type="button"
        className="compact-expand-button"
        aria-label={texts.switchFull}
        onClick={onFull}
      >
        {texts.expandFull}
      </button>
      <div className="compact-volume">
        <Volume2 size={16} />
        <VolumeSlider volume={engine.volume} onVolume={engine.setVolume} />
      </div>
    </motion.div>
  );
}
