// One of the panel's two static glows, drawn once into a canvas of its own (see aura-paint).
import { useEffect, useRef } from "react";
import { auraCanvasSize, paintAura, type AuraContext, type AuraShape } from "./aura-paint";

const MAX_PIXEL_RATIO = 2;

export function Aura({ shape, className }: { shape: AuraShape; className: string }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext("2d") as AuraContext | null | undefined;
    if (!canvas || !context) return;
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    const size = auraCanvasSize(shape);
    canvas.width = Math.round(size.width * ratio);
    canvas.height = Math.round(size.height * ratio);
    paintAura(context, shape, ratio);
  }, [shape]);
  return <canvas ref={canvasRef} className={className} aria-hidden="true" />;
}
