#pragma once
#include "core/result.hpp"
#include "menubar/menu_bar_snapshot.hpp"
#include "menubar/menu_bar_state.hpp"

namespace vlm::menubar {

// Rewrites the four information labels and the five volume checks from the page's report.
// Holds the item-handles lock for the whole call; the first failing change ends it.
Status sync_menu_bar_state(MenuBarState& state, const MenuBarSnapshot& snapshot);

}  // namespace vlm::menubar
