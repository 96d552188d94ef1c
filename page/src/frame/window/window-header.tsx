import { Maximize2, Minus, PanelTopOpen, X } from "lucide-react";
import { invoke } from "../../bridge/host-bridge";
import {
  interfaceTexts as texts,
  SECTION_KEYS,
  type SectionKey,
} from "../../texts/interface-texts";

export const WINDOW_CONTROL_FAILED = "VLM window control failed.";

type WindowAction = "close" | "minimize" | "zoom";

function windowControl(action: WindowAction) {
  invoke("window_control", { action }).catch((failure: unknown) =>
    console.warn(WINDOW_CONTROL_FAILED, failure),
  );
}

interface WindowHeaderProps {
  compact: boolean;
  activeSection: SectionKey | "";
  onSection: (section: SectionKey) => void;
  onToggleView: () => void;
}

export function WindowHeader({
  compact,
  activeSection,
  onSection,
  onToggleView,
}: WindowHeaderProps) {
  return (
    <header className="window-header">
      <div className="traffic-lights" role="group" aria-label={texts.windowControls}>
        <button
          type="button"
          className="traffic red"
          aria-label={texts.closeWindow}
          onClick={() => windowControl("close")}
        >
          <X size={9} />
        </button>
        <button
          type="button"
          className="traffic yellow"
          aria-label={texts.minimizeWindow}
          onClick={() => windowControl("minimize")}
        >
          <Minus size={9} />
        </button>
        <button
          type="button"
          className="traffic green"
          aria-label={texts.zoomWindow}
          onClick={() => windowControl("zoom")}
        >
          <Maximize2 size={8} />
        </button>
      </div>
      <nav className="top-nav" aria-label={texts.sectionsNav}>
        {SECTION_KEYS.map((key) => (
          <button
            key={key}
            type="button"
            className={key === activeSection ? "top-nav-item active" : "top-nav-item"}
            aria-pressed={key === activeSection}
            onClick={() => onSection(key)}
          >
            {texts.nav[key]}
          </button>
        ))}
      </nav>
      <div className="header-actions">
        <button
          type="button"
          className="mode-button"
          aria-label={compact ? texts.switchFull : texts.switchMini}
          onClick={onToggleView}
        >
          <PanelTopOpen size={15} strokeWidth={1.8} />
        </button>
      </div>
    </header>
  );
}
