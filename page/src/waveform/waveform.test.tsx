import { render } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { Waveform } from "./waveform";

it.each([
  [false, "waveform"],
  [true, "waveform compact-waveform"],
])("compact %s renders one hidden canvas box of class %s", (compact, className) => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  const { container } = render(<Waveform active={false} analyser={null} compact={compact} />);
  const box = container.firstElementChild as HTMLElement;
  expect(box.className).toBe(className);
  expect(box).toHaveAttribute("aria-hidden", "true");
  expect(box.querySelectorAll("canvas")).toHaveLength(1);
});

it("lays the canvas over its box so the canvas can never size the box it measures", () => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  const { container } = render(<Waveform active analyser={null} />);
  const canvas = container.querySelector("canvas") as HTMLCanvasElement;
  expect(canvas.style.position).toBe("absolute");
  expect((container.firstElementChild as HTMLElement).style.position).toBe("relative");
});

it.each<[boolean, boolean, string]>([
  [true, true, "audio"],
  [true, false, "synthetic"],
  [false, true, "synthetic"],
])(
  "active %s with analyser %s: the box says the line moves by %s",
  (active, hasAnalyser, motion) => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const analyser = hasAnalyser ? ({} as AnalyserNode) : null;
    const { container } = render(<Waveform active={active} analyser={analyser} />);
    expect(container.firstElementChild).toHaveAttribute("data-motion", motion);
  },
);
