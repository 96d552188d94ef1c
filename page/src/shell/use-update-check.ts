// One update check per page load, 1800 ms after the shell appears.
import { useEffect, useState } from "react";
import {
  checkForUpdate,
  UPDATE_CHECK_DELAY_MS,
  type UpdateInfo,
  type UpdateState,
} from "../sections/update/update-check";
import { interfaceTexts as texts } from "../texts/interface-texts";

export const UPDATE_CHECK_FAILED = "VLM updater check failed.";

export interface UpdateFlow {
  update: UpdateInfo | null;
  updateState: UpdateState;
  updateError: string | null;
}

export function useUpdateCheck(): UpdateFlow {
  const [flow, setFlow] = useState<UpdateFlow>({
    update: null,
    updateState: "checking",
    updateError: null,
  });

  useEffect(() => {
    let alive = true;
    const timer = setTimeout(() => {
      checkForUpdate().then(
        (update) => {
          if (!alive) return;
          setFlow((current) => ({
            ...current,
            update,
            updateState: update ? "available" : "idle",
          }));
        },
        (failure: unknown) => {
          if (!alive) return;
          console.warn(UPDATE_CHECK_FAILED, failure);
          setFlow((current) => ({
            ...current,
            updateState: "error",
            updateError: failure instanceof Error ? failure.message : texts.updateCheckFailed,
          }));
        },
      );
    }, UPDATE_CHECK_DELAY_MS);
    return () => {
      alive = false;
      clearTimeout(timer);
    };
  }, []);

  return flow;
}
