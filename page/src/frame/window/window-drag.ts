// Any press on an empty spot of the frame drags the frameless window, as a title bar would.
import { invoke, startDragging } from "../../bridge/host-bridge";

export const NO_DRAG_SELECTOR =
  "button, input, textarea, select, a, [role='button'], [data-no-drag='true']";

const PRIMARY_BUTTON = 0;

export function shouldDragFrom(target: EventTarget | null, button: number): boolean {
  if (button !== PRIMARY_BUTTON) return false;
  // Text nodes are never targets of mouse events, but anything without `closest` is treated
  // as a control so an unknown target can never start a drag.
  if (!(target instanceof Element)) return false;
  return target.closest(NO_DRAG_SELECTOR) === null;
}

/** Asks the bridge to drag, then the host command; failures are of no use to the listener. */
export function beginWindowDrag(): Promise<void> {
  return startDragging()
    .catch(() => invoke<void>("start_window_drag"))
    .catch(() => undefined);
}
