// The "support" section: why the station asks for support, and the two donation buttons,
// which the host opens in the listener's browser.
import { Coffee, ExternalLink } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { KOFI_URL, PAYPAL_URL } from "../../config/page-config";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import { openSupportLink } from "./support-link";

const POINTS = [texts.supportPointLicense, texts.supportPointStream, texts.supportPointMission];

function DonationButton({ url, icon, label }: { url: string; icon: ReactNode; label: string }) {
  return (
    <a
      href={url}
      target="_blank"
      rel="noreferrer"
      onClick={(event: MouseEvent) => openSupportLink(url, event)}
    >
      {icon}
      {label}
    </a>
  );
}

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
        <DonationButton
          url={PAYPAL_URL}
          icon={<ExternalLink size={14} />}
          label={texts.supportPaypal}
        />
        <DonationButton url={KOFI_URL} icon={<Coffee size={14} />} label={texts.supportKofi} />
      </div>
    </div>
  );
}
