// Donation pages open in the listener's browser through the host; without it (or when the
// host refuses) in a new browser window. The page itself never navigates away.
import { invoke } from "../../bridge/host-bridge";

export function openSupportLink(url: string, event?: { preventDefault: () => void }): void {
  event?.preventDefault();
  invoke("open_support_url", { url }).catch(() => {
    window.open(url, "_blank", "noopener,noreferrer");
  });
}
