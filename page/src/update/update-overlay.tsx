// The update offer over the window: version, notes, download progress, the error line, and
// the "Later" and install buttons. Shown while an update is known and the flow is not idle.
import { AnimatePresence, motion } from "motion/react";
import { interfaceTexts as texts } from "../texts/interface-texts";
import type { UpdateFlow } from "./use-update-check";

const ease = "easeOut" as const;

export function UpdateOverlay({ flow }: { flow: UpdateFlow }) {
  const { update, updateState, updateProgress, updateError } = flow;
  const downloading = updateState === "downloading";
  return (
    <AnimatePresence>
      {update && updateState !== "idle" && (
        <motion.div
          className="update-overlay"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.24, ease }}
        >
          <motion.div
            className="update-panel"
            role="dialog"
            aria-label={texts.updateAvailable}
            initial={{ opacity: 0, y: 18, scale: 0.96 }}
            animate={{ opacity: 1, y: 0, scale: 1 }}
            exit={{ opacity: 0, y: 12, scale: 0.96 }}
            transition={{ duration: 0.34, ease }}
          >
            <span className="update-label">{texts.updateAvailable}</span>
            <h2>{`${texts.updateVersionPrefix}${update.version}`}</h2>
            <p>{update.body || texts.updateDefaultBody}</p>
            {downloading && (
              <div
                className="update-progress"
                role="progressbar"
                aria-label={texts.updateProgressLabel}
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={updateProgress}
              >
                <div className="update-progress-fill" style={{ width: `${updateProgress}%` }} />
              </div>
            )}
            {updateError && <p className="update-error">{updateError}</p>}
            <div className="update-actions">
              <button type="button" className="update-later" onClick={flow.later}>
                {texts.updateLater}
              </button>
              <button
                type="button"
                className="update-install"
                onClick={flow.install}
                disabled={downloading}
              >
                {downloading ? `${updateProgress}%` : texts.updateInstall}
              </button>
            </div>
          </motion.div>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
