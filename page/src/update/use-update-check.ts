// The update flow: one check 1800 ms after the frame appears, then install on request with a
// live percentage, and the relaunch once the new build is in place.
import { useCallback, useEffect, useRef, useState } from "react";
import { applyDownloadEvent, type DownloadTally } from "./download-progress";
import {
  checkForUpdate,
  downloadAndInstall,
  relaunch,
  UPDATE_CHECK_DELAY_MS,
  type UpdateInfo,
  type UpdateState,
} from "./updater";
import { interfaceTexts as texts } from "../texts/interface-texts";

export const UPDATE_CHECK_FAILED = "VLM updater check failed.";
export const UPDATE_INSTALL_FAILED = "VLM update install failed.";

export interface UpdateFlow {
  update: UpdateInfo | null;
  updateState: UpdateState;
  updateProgress: number;
  updateError: string | null;
  install: () => void;
  later: () => void;
}

function messageOf(failure: unknown, fallback: string): string {
  return failure instanceof Error ? failure.message : fallback;
}

export function useUpdateCheck(): UpdateFlow {
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [updateState, setUpdateStateValue] = useState<UpdateState>("checking");
  const [updateProgress, setUpdateProgress] = useState(0);
  const [updateError, setUpdateError] = useState<string | null>(null);
  // Read synchronously by install(), which may run twice before a render.
  const stateRef = useRef<UpdateState>("checking");
  const updateRef = useRef<UpdateInfo | null>(null);
  const alive = useRef(true);

  const setUpdateState = useCallback((next: UpdateState) => {
    stateRef.current = next;
    setUpdateStateValue(next);
  }, []);

  useEffect(() => {
    alive.current = true;
    const timer = setTimeout(() => {
      checkForUpdate().then(
        (offered) => {
          if (!alive.current) return;
          updateRef.current = offered;
          setUpdate(offered);
          setUpdateState(offered ? "available" : "idle");
        },
        (failure: unknown) => {
          if (!alive.current) return;
          console.warn(UPDATE_CHECK_FAILED, failure);
          setUpdateError(messageOf(failure, texts.updateCheckFailed));
          setUpdateState("error");
        },
      );
    }, UPDATE_CHECK_DELAY_MS);
    return () => {
      alive.current = false;
      clearTimeout(timer);
    };
  }, [setUpdateState]);

  const install = useCallback(() => {
    const offered = updateRef.current;
    if (!offered || stateRef.current === "downloading") return;
    setUpdateError(null);
    setUpdateProgress(0);
    setUpdateState("downloading");
    let tally: DownloadTally = { received: 0 };
    downloadAndInstall(offered, (event) => {
      const next = applyDownloadEvent(tally, event);
      tally = next.tally;
      if (alive.current) setUpdateProgress(next.percent);
    })
      .then(() => relaunch())
      .catch((failure: unknown) => {
        console.warn(UPDATE_INSTALL_FAILED, failure);
        if (!alive.current) return;
        setUpdateError(messageOf(failure, texts.updateInstallFailed));
        setUpdateState("error");
      });
  }, [setUpdateState]);

  const later = useCallback(() => setUpdateState("idle"), [setUpdateState]);

  return { update, updateState, updateProgress, updateError, install, later };
}
