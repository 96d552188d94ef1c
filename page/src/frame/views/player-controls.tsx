// The controls both views share: the primary play/stop button and the volume slider.
import type { CSSProperties } from "react";
import { interfaceTexts as texts } from "../../texts/interface-texts";

interface PrimaryControlProps {
  className: string;
  audible: boolean;
  busy: boolean;
  onToggle: () => void;
}

export function PrimaryControl({ className, audible, busy, onToggle }: PrimaryControlProps) {
  return (
    <button
      type="button"
      className={className}
      aria-label={audible ? texts.stopCurrentAudio : texts.playLiveRadio}
      onClick={onToggle}
    >
      {busy ? (
        <span className="spinner" aria-hidden="true" />
      ) : (
        <img
          className="playback-button-image"
          src={audible ? "/assets/pause.png" : "/assets/play.png"}
          alt=""
          draggable={false}
        />
      )}
    </button>
  );
}

export function VolumeSlider({
  volume,
  onVolume,
}: {
  volume: number;
  onVolume: (volume: number) => void;
}) {
  return (
    <input
      type="range"
      aria-label={texts.volume}
      aria-valuetext={`${Math.round(volume * 100)}${texts.percentSign}`}
      min={0}
      max={1}
      step={0.01}
      value={volume}
      // The stylesheet fills the track up to the thumb from this.
      style={{ "--volume-fill": `${volume * 100}%` } as CSSProperties}
      onChange={(event) => {
        const value = Number(event.currentTarget.value);
        if (Number.isFinite(value)) onVolume(value);
      }}
    />
  );
}
