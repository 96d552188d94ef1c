#pragma once
// Menu-bar-only mode (the main window hidden) and the hidden Dock icon (on Linux: the main
// window left out of the taskbar and pager), their check marks and the menu's actions.
//
// Lock order: a flag lock is held only to read or write its flag and is released before any
// other lock is taken; the item-handles lock is taken last.
#include "core/result.hpp"
#include "menubar/menu_bar_state.hpp"
#include "shell/app.hpp"

namespace vlm::menubar {

// Regular policy when visible, Accessory otherwise.
Status apply_macos_dock_policy(shell::App& app, bool visible);
// Copies both flags into their check items, then applies the Dock policy for the hide-Dock
// flag while still holding the item-handles lock.
Status update_menu_bar_checks(shell::App& app, MenuBarState& state);
// A missing main window is not an error.
Status set_menu_bar_only(shell::App& app, MenuBarState& state, bool enabled);
Status set_hide_dock_icon(shell::App& app, MenuBarState& state, bool hidden);

// Menu actions; the menu drops what they return.
Status toggle_menu_bar_only(shell::App& app, MenuBarState& state);
Status toggle_hide_dock_icon(shell::App& app, MenuBarState& state);
// Leaves menu-bar-only mode, refreshes the checks, then shows and focuses the main window.
void open_player(shell::App& app, MenuBarState& state);

}  // namespace vlm::menubar
