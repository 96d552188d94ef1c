// Shared set-up of the frame tests: the engine, the waveform, the loaders and the notifier
// are replaced at the module level by each test file (vi.mock is hoisted per file); this
// helper renders the frame and exposes what tests look at.
import { render } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { App } from "../frame/app";

MotionGlobalConfig.skipAnimations = true;

export function renderApp() {
  const view = render(<App />);
  const query = (selector: string) => view.container.querySelector(selector);
  return { ...view, query };
}
