#pragma once
// Menus and the menu bar item on Linux: GtkMenu entries shown through an app indicator
// (StatusNotifierItem, exported over D-Bus; without a tray host it falls back to a status icon).
// No GTK type appears here, so callers stay free of GTK headers.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/menu.hpp"

struct _GtkWindow;

namespace vlm::shell::gtk {

// GTK must be initialised (with a display) before entries are created. The icon of the tray
// item with id X is the file "<icon_dir>/X.png"; the PNG bytes of the TrayIconSpec are decoded to
// check them, since the indicator can only take an icon by file.
// Choosing an entry calls the tray's handler on the main thread with the entry's id. A check
// item's mark belongs to the program: a click does not flip it, only set_checked does, and
// set_checked never reports a click.
std::unique_ptr<MenuFactory> make_gtk_menu_factory(std::string icon_dir);

// Lets `window` answer the key equivalents shown in the menus while it has the focus (Ctrl+Space
// chooses "Play" as a click on it would).
void bind_menu_accelerators(MenuFactory& factory, ::_GtkWindow* window);

// False when a tray host is running but a menu bar item of this factory never registered with
// it, so that the item cannot be seen; true otherwise (also when it cannot be told).
bool tray_items_reachable(const MenuFactory& factory);

// Initialises GTK for programs that do not do it themselves (tests, tools); true when a
// display is open.
bool ensure_gtk_initialised();

// ---- reading back (tests, diagnostics) ----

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
// Runs pending main-loop work until `done` answers true or `limit` has passed; returns `done`.
bool iterate_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace vlm::shell::gtk
