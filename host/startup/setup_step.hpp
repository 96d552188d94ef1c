#pragma once
#include "core/result.hpp"
#include "menubar/menu_bar_state.hpp"
#include "shell/app.hpp"

namespace vlm::startup {

// Runs once the main window exists: taskbar presence shown, window icon, menu bar item.
Status run_setup_step(shell::App& app, menubar::MenuBarState& state);

}  // namespace vlm::startup
