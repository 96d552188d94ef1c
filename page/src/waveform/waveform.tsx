import { useEffect, useRef, useState } from "react";
import { browserLoopEnvironment, startWaveformLoop } from "./waveform-loop";
import { createWaveformState } from "./waveform-math";

// The canvas is laid over its box instead of inside its flow: a canvas that sized its own box
// would feed the size watch its own backing size and grow on every round.
const BOX_STYLE = { position: "relative" } as const;
const CANVAS_STYLE = {
  position: "absolute",
  inset: 0,
  width: "100%",
  height: "100%",
  display: "block",
} as const;

export interface WaveformProps {
  active: boolean;
  analyser: AnalyserNode | null;
  compact?: boolean;
}

/**
 * The live gold line. Its motion state lives as long as the view, across input changes. The
 * box says in `data-motion` whether the line follows the audio or moves by itself.
 */
export function Waveform({ active, analyser, compact = false }: WaveformProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [state] = useState(createWaveformState);

  useEffect(() => {
    const box = boxRef.current;
    const canvas = canvasRef.current;
    if (!box || !canvas) return;
    return startWaveformLoop(
      { box, canvas, state, inputs: { active, analyser, compact } },
      browserLoopEnvironment(),
    );
  }, [active, analyser, compact, state]);

  return (
    <div
      ref={boxRef}
      className={compact ? "waveform compact-waveform" : "waveform"}
      aria-hidden="true"
      data-motion={active && analyser ? "audio" : "synthetic"}
      style={BOX_STYLE}
    >
      <canvas ref={canvasRef} style={CANVAS_STYLE} />
    </div>
  );
}
