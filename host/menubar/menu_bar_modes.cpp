/*
 * Stores the two mode flags and carries a change on to the main window, the check items and the
 * activation policy. The setters write their flag first and finish in update_menu_bar_checks,
 * which reads both flags back, so the check marks follow what is stored. A setter returns the
 * first failure and skips the remaining steps, while open_player drops failures and goes on.
 */
#include "menubar/menu_bar_modes.hpp"

#include <string_view>

namespace vlm::menubar {
namespace {

constexpr std::string_view kMainWindowLabel = "main";

Status store_flag(PoisonableMutex<bool>& flag, bool value, std::string_view unavailable) {
  auto guard = flag.lock();
  if (!guard) return Error{std::string(unavailable)};
  **guard = value;
  return Status::success();
}

Result<bool> read_flag(PoisonableMutex<bool>& flag, std::string_view unavailable) {
  auto guard = flag.lock();
  if (!guard) return Error{std::string(unavailable)};
  // The first star opens the optional, the second reaches through the guard to the value.
  return **guard;
}

// The toggled value of a flag; a poisoned flag toggles to false.
bool toggled(PoisonableMutex<bool>& flag) {
  auto guard = flag.lock();
  // The guard ends with this function, so the setter called next can lock the same flag;
  // std::mutex must not be locked twice by one thread. For a poisoned flag the value has no
  // effect, as that setter then fails in store_flag.
  return guard ? !**guard : false;
}

}  // namespace

Status apply_macos_dock_policy(shell::App& app, bool visible) {
  return app.set_activation_policy(visible ? shell::ActivationPolicy::Regular
                                           : shell::ActivationPolicy::Accessory);
}

Status update_menu_bar_checks(shell::App& app, MenuBarState& state) {
  auto menu_bar_only = read_flag(state.menu_bar_only, kMenuBarModeUnavailable);
  if (!menu_bar_only) return Error{menu_bar_only.error()};
  auto hide_dock_icon = read_flag(state.hide_dock_icon, kDockIconUnavailable);
  if (!hide_dock_icon) return Error{hide_dock_icon.error()};

  auto items = state.items.lock();
  if (!items) return Error{std::string(kItemsUnavailable)};
  // While no items are stored, the check marks are skipped and the policy is still applied.
  if (const std::optional<MenuBarItems>& stored = **items; stored) {
    if (Status s = stored->menu_bar_only->set_checked(*menu_bar_only); !s) return s;
    if (Status s = stored->hide_dock_icon->set_checked(*hide_dock_icon); !s) return s;
  }
  // The flag says hidden but the parameter says visible, hence the negation.
  return apply_macos_dock_policy(app, !*hide_dock_icon);
}

Status set_menu_bar_only(shell::App& app, MenuBarState& state, bool enabled) {
  if (Status s = store_flag(state.menu_bar_only, enabled, kMenuBarModeUnavailable); !s) return s;

  if (shell::Window* window = app.get_window(kMainWindowLabel)) {
    if (enabled) {
      if (Status s = window->hide(); !s) return s;
    } else {
      if (Status s = window->show(); !s) return s;
      if (Status s = window->set_focus(); !s) return s;
    }
  }
  return update_menu_bar_checks(app, state);
}

Status set_hide_dock_icon(shell::App& app, MenuBarState& state, bool hidden) {
  if (Status s = store_flag(state.hide_dock_icon, hidden, kDockIconUnavailable); !s) return s;
  return update_menu_bar_checks(app, state);
}

Status toggle_menu_bar_only(shell::App& app, MenuBarState& state) {
  return set_menu_bar_only(app, state, toggled(state.menu_bar_only));
}

Status toggle_hide_dock_icon(shell::App& app, MenuBarState& state) {
  return set_hide_dock_icon(app, state, toggled(state.hide_dock_icon));
}

// The results are dropped so that a poisoned flag or a failed check mark does not keep the window
// from being shown.
void open_player(shell::App& app, MenuBarState& state) {
  (void)store_flag(state.menu_bar_only, false, kMenuBarModeUnavailable);
  (void)update_menu_bar_checks(app, state);
  if (shell::Window* window = app.get_window(kMainWindowLabel)) {
    (void)window->show();
    (void)window->set_focus();
  }
}

}  // namespace vlm::menubar
