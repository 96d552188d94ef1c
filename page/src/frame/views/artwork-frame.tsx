import { motion } from "motion/react";

const PLAYING_SHADOW = "0 0 54px rgba(212,168,79,0.2)";
const RESTING_SHADOW = "0 0 20px rgba(0,0,0,0.2)";

interface ArtworkFrameProps {
  artwork: string | undefined;
  glowing: boolean;
  onArtworkError: (address: string) => void;
}

export function ArtworkFrame({ artwork, glowing, onArtworkError }: ArtworkFrameProps) {
  return (
    <div className="art-column">
      <div className="art-halo" aria-hidden="true" />
      <motion.div
        className="artwork-frame"
        initial={false}
        animate={{ boxShadow: glowing ? PLAYING_SHADOW : RESTING_SHADOW }}
        transition={{ duration: 1.2 }}
      >
        {artwork ? (
          <img
            key={artwork}
            className="artwork-image"
            src={artwork}
            alt=""
            draggable={false}
            onError={() => onArtworkError(artwork)}
          />
        ) : (
          <div className="fallback-art">
            <img src="/assets/vlm-logo-premium.png" alt="" draggable={false} />
          </div>
        )}
        <div className="artwork-glass" />
      </motion.div>
    </div>
  );
}
