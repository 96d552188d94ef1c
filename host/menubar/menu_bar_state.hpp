#pragma once
// The menu bar's shared state: the handles of the entries that change after start, and the
// menu-bar-only and hide-Dock flags, each behind its own lock. One instance lives for the
// whole run; both flags start off.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/poisonable_mutex.hpp"
#include "shell/menu.hpp"

namespace vlm::menubar {

inline constexpr std::string_view kItemsUnavailable = "Menu bar items are unavailable.";
inline constexpr std::string_view kMenuBarModeUnavailable = "Menu bar mode state is unavailable.";
inline constexpr std::string_view kDockIconUnavailable = "Dock icon state is unavailable.";

struct VolumePreset {
  std::uint8_t percent = 0;
  shell::CheckMenuItemPtr item;
};

struct MenuBarItems {
  shell::MenuItemPtr title_line;
  shell::MenuItemPtr artist_line;
  shell::MenuItemPtr play_stop;
  shell::MenuItemPtr volume_line;
  shell::CheckMenuItemPtr menu_bar_only;
  shell::CheckMenuItemPtr hide_dock_icon;
  // 0, 25, 50, 75, 100 in this order.
  std::array<VolumePreset, 5> volume_presets;
};

struct MenuBarState {
  PoisonableMutex<std::optional<MenuBarItems>> items;
  PoisonableMutex<bool> menu_bar_only{false};
  PoisonableMutex<bool> hide_dock_icon{false};
};

}  // namespace vlm::menubar
