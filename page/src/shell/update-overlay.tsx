// Interim overlay: announces an offered update; installing it comes with the update flow.
import type { UpdateInfo } from "../sections/update/update-check";
import { interfaceTexts as texts } from "../texts/interface-texts";

export function UpdateOverlay({
  update,
  updateError,
}: {
  update: UpdateInfo;
  updateError: string | null;
}) {
  return (
    <div className="update-overlay">
      <div className="update-panel">
        <span>{texts.updateAvailable}</span>
        <h2>{`${texts.updateVersionPrefix}${update.version}`}</h2>
        <p>{update.body || texts.updateDefaultBody}</p>
        {updateError && <p className="update-error">{updateError}</p>}
      </div>
    </div>
  );
}
