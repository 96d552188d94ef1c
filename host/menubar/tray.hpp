#pragma once
// The menu bar item and its menu: built once at start-up, its changing entries stored in
// MenuBarState, its clicks turned into page events or the mode actions.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "menubar/menu_bar_state.hpp"
#include "shell/app.hpp"

namespace vlm::menubar {

inline constexpr std::string_view kTrayId = "vlm-menu-bar";

// Creates the entries, the menu and the item in a fixed order; the first failure ends it and
// releases what was created. `app` and `state` must outlive the item (the whole run).
Status build_tray(shell::App& app, MenuBarState& state);

// What choosing the entry `id` does. Playback and volume entries only tell the page; the
// menu changes when the page reports back. Unknown ids do nothing. Errors are dropped.
void handle_menu_event(shell::App& app, MenuBarState& state, const std::string& id);

}  // namespace vlm::menubar
