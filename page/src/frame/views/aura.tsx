// One of the panel's two static glows, drawn once into a canvas of its own (see aura-paint).
import { useEffect, useRef } from "react";
import { canvasSize } from "../../waveform/waveform-math";
import { auraCanvasSize, paintAura, type AuraContext, type AuraShape } from "./aura-paint";

export function Aura({ shape, className }: { shape: AuraShape; className: string }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext("2d") as AuraContext | null | undefined;
    if (!canvas || !context) return;
    const layout = auraCanvasSize(shape);
    // The same device pixel cap as the waveform's canvas.
    const backing = canvasSize(layout.width, layout.height, window.devicePixelRatio);
    canvas.width = backing.width;
    canvas.height = backing.height;
    paintAura(context, shape, backing.ratio);
  }, [shape]);
  return <canvas ref={canvasRef} className={className} aria-hidden="true" />;
}
