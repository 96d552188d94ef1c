#pragma once
// Test support for the GTK menus: reads a tray's menu back from its widgets, chooses entries as
// a click does and turns the main loop. Built into vlm_shell_gtk_menu_testing, which only
// tests link; no GTK type appears here.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/menu.hpp"

namespace vlm::shell::gtk {

// Initialises GTK for programs that do not do it themselves; true when a display is open.
bool ensure_gtk_initialised();

struct MenuEntryView {
  enum class Kind { Item, Check, Submenu, Separator };
  Kind kind = Kind::Item;
  std::string id;
  std::string label;
  bool enabled = false;
  bool visible = false;
  bool checked = false;
  std::string accelerator;  // as GTK shows it, e.g. "Ctrl+Space"; empty for none
  std::vector<MenuEntryView> children;
};

struct TrayView {
  std::string id;
  std::string title;
  std::string icon_name;
  std::string icon_theme_path;
  bool active = false;
  std::vector<MenuEntryView> menu;
};

// `factory` must come from make_gtk_menu_factory.
Result<TrayView> read_tray(const MenuFactory& factory, const std::string& tray_id);
// Chooses an entry of a tray's menu as a click does (GTK's "activate").
Status activate_tray_entry(MenuFactory& factory, const std::string& tray_id,
                           const std::string& entry_id);
// Makes a tray's indicator anew over the same menu, as the factory does by itself when an
// indicator never reaches the tray host; false when `factory` has no such tray.
bool renew_tray_indicator_for_test(MenuFactory& factory, const std::string& tray_id);

// Runs pending main-loop work until `done` answers true or `limit` has passed; returns `done`.
bool iterate_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace vlm::shell::gtk
