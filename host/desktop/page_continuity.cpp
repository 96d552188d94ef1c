// Restores volume and playback in a page reloaded after its web process ended.
#include "desktop/page_continuity.hpp"

#include <nlohmann/json.hpp>

namespace vlm::desktop {

void PageContinuity::on_page_lost() {
  if (!last_) return;
  // A second loss before the reloaded page reported keeps what the listener had first.
  if (!before_loss_) before_loss_ = last_;
  menubar::MenuBarSnapshot silent = *last_;
  silent.is_playing = false;
  last_ = silent;
  show_(silent);
}

void PageContinuity::on_report(const menubar::MenuBarSnapshot& report) {
  last_ = report;
  if (!before_loss_) return;
  const menubar::MenuBarSnapshot wanted = *before_loss_;
  before_loss_.reset();
  if (menubar::volume_percent(report.volume) != menubar::volume_percent(wanted.volume))
    (void)app_.emit("vlm-volume-set", wanted.volume);
  if (wanted.is_playing && !report.is_playing) (void)app_.emit("vlm-toggle-playback", nullptr);
}

}  // namespace vlm::desktop
