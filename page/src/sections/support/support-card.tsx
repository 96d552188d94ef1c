// Interim support card: the texts and both donation buttons; its finished layout comes
// with the support panel.
import { KOFI_URL, PAYPAL_URL } from "../../config/page-config";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import { openSupportLink } from "./support-link";

const POINTS = [texts.supportPointLicense, texts.supportPointStream, texts.supportPointMission];

export function SupportCard() {
  return (
    <div className="support-card">
      <div className="support-copy">
        <span>{texts.supportLabel}</span>
        <h2>{texts.supportTitle}</h2>
        <p>{texts.supportIntro}</p>
      </div>
      <ul className="support-points" aria-label={texts.supportDetails}>
        {POINTS.map((point) => (
          <li key={point}>{point}</li>
        ))}
      </ul>
      <div className="support-actions">
        <a
          href={PAYPAL_URL}
          target="_blank"
          rel="noreferrer"
          onClick={(event) => openSupportLink(PAYPAL_URL, event)}
        >
          {texts.supportPaypal}
        </a>
        <a
          href={KOFI_URL}
          target="_blank"
          rel="noreferrer"
          onClick={(event) => openSupportLink(KOFI_URL, event)}
        >
          {texts.supportKofi}
        </a>
      </div>
    </div>
  );
}
