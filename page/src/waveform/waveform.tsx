// Interim: the waveform module replaces this with the drawn line.
export interface WaveformProps {
  active: boolean;
  analyser: AnalyserNode | null;
  compact?: boolean;
}

export function Waveform({ compact = false }: WaveformProps) {
  return (
    <div className={compact ? "waveform compact-waveform" : "waveform"} aria-hidden="true">
      <canvas />
    </div>
  );
}
