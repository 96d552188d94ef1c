#include "startup/setup_step.hpp"

#include "config/app_context.hpp"
#include "menubar/menu_bar_modes.hpp"
#include "menubar/tray.hpp"

namespace vlm::startup {

Status run_setup_step(shell::App& app, menubar::MenuBarState& state) {
  // Every run starts visible in the taskbar, whatever the listener chose last time.
  if (Status shown = menubar::apply_macos_dock_policy(app, true); !shown) return shown;

  if (shell::Window* window = app.get_window("main")) {
    const auto icon = config::app_icon_png();
    // A picture that does not decode fails start-up; failing to apply it does not.
    if (Status set = window->set_icon_png(icon.data(), icon.size()); !set) return set;
  }

  return menubar::build_tray(app, state);
}

}  // namespace vlm::startup
