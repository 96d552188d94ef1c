// The tray item's indicator object: an application indicator that, on a desktop without a
// tray host, falls back to a status icon only where one can exist (X11). Wayland has no
// status icons, so there the item is simply not shown until a tray host appears.
#pragma once

#include <libayatana-appindicator/app-indicator.h>

#include <string>

namespace vlm::shell::gtk {

// A new indicator with id `id` whose icons come from `icon_dir`.
AppIndicator* make_tray_indicator(const std::string& id, const std::string& icon_dir);

}  // namespace vlm::shell::gtk
