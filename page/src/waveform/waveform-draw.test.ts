import { describe, expect, it, vi } from "vitest";
import { drawWaveform, type WaveformContext } from "./waveform-draw";
import { createWaveformState } from "./waveform-math";

function recordingContext() {
  const createLinearGradient = vi.fn(() => ({ addColorStop() {} }));
  const context = new Proxy(
    { createLinearGradient },
    {
      get: (target, key: string) =>
        key in target ? target[key as keyof typeof target] : () => undefined,
      set: () => true,
    },
  ) as unknown as WaveformContext;
  return { context, createLinearGradient };
}

describe("drawWaveform", () => {
  it("keeps one gradient per canvas across frames, a new one when the width changes", () => {
    const first = recordingContext();
    const second = recordingContext();
    const state = createWaveformState();
    for (let frame = 0; frame < 30; frame += 1) drawWaveform(first.context, state, 380, 44);
    drawWaveform(second.context, state, 380, 44);
    expect(first.createLinearGradient).toHaveBeenCalledTimes(1);
    expect(second.createLinearGradient).toHaveBeenCalledTimes(1);
    drawWaveform(first.context, state, 116, 42);
    expect(first.createLinearGradient).toHaveBeenCalledTimes(2);
    expect(first.createLinearGradient).toHaveBeenLastCalledWith(0, 0, 116, 0);
  });
});
