#pragma once
// The GTK side of menus made by make_gtk_menu_factory, for shell code that needs the widgets
// themselves (the test-support readback in gtk/testing). Includes GTK: host/shell only.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <optional>
#include <string>

#include "shell/menu.hpp"

namespace vlm::shell::gtk {

struct GtkTrayParts {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;  // the GtkMenu the indicator shows
};

// The indicator and menu of tray `tray_id`; nothing when `factory` did not make it.
std::optional<GtkTrayParts> gtk_tray_parts(const MenuFactory& factory, const std::string& tray_id);

// Makes the indicator of tray `tray_id` anew over the same menu, as the factory does by itself
// when an indicator never reaches the tray host; false when `factory` did not make that tray.
bool renew_tray_indicator(MenuFactory& factory, const std::string& tray_id);

// The id an entry widget was created with; empty for separators and foreign widgets.
std::string gtk_menu_entry_id(GtkWidget* entry);

}  // namespace vlm::shell::gtk
