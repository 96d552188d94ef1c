// The full and compact views: which one shows, telling the host, and the compact window's
// remembered position.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke, onWindowMoved, setWindowPosition } from "../../bridge/host-bridge";
import { holdSubscription } from "../host-sync/subscription";
import {
  readCompactFlag,
  readCompactPosition,
  writeCompactFlag,
  writeCompactPosition,
} from "./window-storage";

export const MODE_CHANGE_FAILED = "VLM window mode change failed.";
export const STARTUP_RESTORE_FAILED = "VLM compact startup restore failed.";

export interface WindowMode {
  compact: boolean;
  switchView: (compact: boolean) => void;
  toggleView: () => void;
}

export function useWindowMode(): WindowMode {
  const [compact, setCompact] = useState(readCompactFlag);
  // Events and quick double switches must see the view of this moment, not of a render.
  const compactRef = useRef(compact);
  // The host centres the window while it switches mode; the move it reports for that must
  // not overwrite the position the switch is about to restore.
  const switchesInFlight = useRef(0);

  const applyMode = useCallback(async (next: boolean) => {
    switchesInFlight.current += 1;
    try {
      await invoke("set_window_mode", { compact: next });
      // A switch overtaken by another one leaves the window to the newer switch.
      if (next && compactRef.current === next) {
        const position = readCompactPosition();
        if (position) await setWindowPosition(position);
      }
    } finally {
      switchesInFlight.current -= 1;
    }
  }, []);

  const switchView = useCallback(
    (next: boolean) => {
      compactRef.current = next;
      setCompact(next);
      writeCompactFlag(next);
      applyMode(next).catch((failure: unknown) => console.warn(MODE_CHANGE_FAILED, failure));
    },
    [applyMode],
  );

  const toggleView = useCallback(() => switchView(!compactRef.current), [switchView]);

  const startupRestoreDone = useRef(false);
  useEffect(() => {
    if (startupRestoreDone.current || !compactRef.current) return;
    startupRestoreDone.current = true;
    applyMode(true).catch((failure: unknown) => console.warn(STARTUP_RESTORE_FAILED, failure));
  }, [applyMode]);

  useEffect(() => {
    if (!compact) return;
    return holdSubscription(() =>
      onWindowMoved((position) => {
        if (switchesInFlight.current === 0 && compactRef.current) writeCompactPosition(position);
      }),
    );
  }, [compact]);

  return { compact, switchView, toggleView };
}
