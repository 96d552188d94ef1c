#pragma once
// Menus and the menu bar item on Linux: GtkMenu entries shown through an app indicator
// (StatusNotifierItem, exported over D-Bus; without a tray host it falls back to a status icon).
// No GTK type appears here, so callers stay free of GTK headers.
#include <memory>
#include <string>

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

}  // namespace vlm::shell::gtk
