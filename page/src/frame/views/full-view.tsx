import { motion } from "motion/react";
import type { ReactNode } from "react";
import type { LiveStreamState } from "../../engine/live-stream-types";
import { ArtworkFrame } from "./artwork-frame";
import { MetadataCard } from "./metadata-card";
import type { NowShowing } from "./now-showing";
import { useViewTransition } from "./view-transition";

const VIEW_SECONDS = 0.45;

interface FullViewProps {
  engine: LiveStreamState;
  showing: NowShowing;
  artwork: string | undefined;
  onArtworkError: (address: string) => void;
  /** The open section's card, or none to show what is playing. */
  sectionCard: ReactNode | null;
}

export function FullView({ engine, showing, artwork, onArtworkError, sectionCard }: FullViewProps) {
  const sectionOpen = sectionCard !== null;
  const transition = useViewTransition(VIEW_SECONDS);
  return (
    <motion.div
      className={sectionOpen ? "full-layout section-layout" : "full-layout"}
      initial={{ opacity: 0, scale: 0.985 }}
      animate={{ opacity: 1, scale: 1 }}
      exit={{ opacity: 0, scale: 0.985 }}
      transition={transition}
    >
      {!sectionOpen && (
        <ArtworkFrame
          artwork={artwork}
          glowing={engine.isPlaying}
          onArtworkError={onArtworkError}
        />
      )}
      <div className="track-panel">
        {sectionOpen ? sectionCard : <MetadataCard engine={engine} showing={showing} />}
      </div>
    </motion.div>
  );
}
