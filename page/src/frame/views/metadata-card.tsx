import { motion } from "motion/react";
import type { LiveStreamState } from "../../engine/live-stream-types";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import { Waveform } from "../../waveform/waveform";
import { limitMarqueeFrameRate } from "./marquee-frame-rate";
import { artistClass, titleClass, type NowShowing } from "./now-showing";

export function MetadataCard({
  engine,
  showing,
}: {
  engine: LiveStreamState;
  showing: NowShowing;
}) {
  const copyClass = ["track-copy", titleClass(showing.title), artistClass(showing.artist)]
    .filter(Boolean)
    .join(" ");
  return (
    <div className="metadata-card">
      <div className="live-pill">
        <span className="live-dot live" />
        {showing.eyebrow}
      </div>
      <div
        className={copyClass}
        onAnimationStart={(event) => limitMarqueeFrameRate(event.nativeEvent)}
      >
        <motion.h1 layout aria-label={showing.title}>
          <span>{showing.title}</span>
        </motion.h1>
        <motion.p layout aria-label={showing.artist}>
          <span>{showing.artist}</span>
        </motion.p>
      </div>
      <Waveform active={engine.isPlaying} analyser={engine.analyser} />
      <div className="signal-row">
        <span>{texts.signalFeel}</span>
        <span>{texts.signalBitrate}</span>
      </div>
    </div>
  );
}
