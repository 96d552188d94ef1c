// Test support: the GTK menus read back from their widgets (labels, states, the key
// equivalents GTK shows), entries chosen as a click does, and the main loop turned by hand.
#include "shell/gtk/testing/gtk_menu_readback.hpp"

#include "shell/gtk/gtk_menu_parts.hpp"

namespace vlm::shell::gtk {
namespace {

// Copies live GTK menu widgets into plain view structs and acts on them as a user would. read_tray
// and activate_tray_entry both look up the tray's parts first; the former then walks the whole
// menu through view_of, while the latter searches it with find_entry. Both walks recurse into
// submenus and borrow the widgets, freeing only the lists GTK returns.
gboolean matches_closure(GtkAccelKey*, GClosure* closure, gpointer wanted) {
  return closure == static_cast<GClosure*>(wanted);
}

// What the entry's accelerator label shows, read from the widget's accelerator closures.
std::string shown_accelerator(GtkWidget* widget) {
  std::string shown;
  GList* closures = gtk_widget_list_accel_closures(widget);
  // The first closure that yields a key wins. One that belongs to no accelerator group is passed
  // over.
  for (GList* node = closures; node != nullptr && shown.empty(); node = node->next) {
    auto* closure = static_cast<GClosure*>(node->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    // The closure itself is the search data, so matches_closure picks the key bound to exactly
    // this closure. The key belongs to the group and is not freed.
    GtkAccelKey* key = group ? gtk_accel_group_find(group, matches_closure, closure) : nullptr;
    if (key != nullptr) {
      gchar* label = gtk_accelerator_get_label(key->accel_key, key->accel_mods);
      shown = label;
      g_free(label);
    }
  }
  g_list_free(closures);
  return shown;
}

MenuEntryView view_of(GtkWidget* widget) {
  MenuEntryView view;
  view.id = gtk_menu_entry_id(widget);
  // This is the entry's own flag; activate_tray_entry asks for the effective one, which also
  // counts the parents.
  view.enabled = gtk_widget_get_sensitive(widget);
  view.visible = gtk_widget_get_visible(widget);
  if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
    view.kind = MenuEntryView::Kind::Separator;
    return view;
  }
  const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
  view.label = label ? label : "";
  view.accelerator = shown_accelerator(widget);
  // Check entries are GtkMenuItems too, so they are tested first; a submenu under one would not be
  // read.
  if (GTK_IS_CHECK_MENU_ITEM(widget)) {
    view.kind = MenuEntryView::Kind::Check;
    view.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
  } else if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
    view.kind = MenuEntryView::Kind::Submenu;
    GList* children = gtk_container_get_children(GTK_CONTAINER(submenu));
    for (GList* node = children; node != nullptr; node = node->next) {
      view.children.push_back(view_of(GTK_WIDGET(node->data)));
    }
    g_list_free(children);
  }
  return view;
}

// Searches depth first and returns the first match: an entry inside the first submenu is found
// before a later top-level entry with the same id. Null means no match.
GtkWidget* find_entry(GtkWidget* menu, const std::string& id) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* node = children; node != nullptr && found == nullptr; node = node->next) {
    GtkWidget* child = GTK_WIDGET(node->data);
    if (!GTK_IS_SEPARATOR_MENU_ITEM(child) && gtk_menu_entry_id(child) == id) {
      found = child;
    } else if (GTK_IS_MENU_ITEM(child)) {
      if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(child))) {
        found = find_entry(submenu, id);
      }
    }
  }
  g_list_free(children);
  return found;
}

}  // namespace

// Unlike gtk_init, the check variant returns false without a display instead of ending the
// program.
bool ensure_gtk_initialised() { return gtk_init_check(nullptr, nullptr); }

Result<TrayView> read_tray(const MenuFactory& factory, const std::string& tray_id) {
  const auto tray = gtk_tray_parts(factory, tray_id);
  if (!tray) return Error{"No menu bar item " + tray_id + "."};
  TrayView view;
  view.id = app_indicator_get_id(tray->indicator);
  const char* title = app_indicator_get_title(tray->indicator);
  view.title = title ? title : "";
  const char* icon = app_indicator_get_icon(tray->indicator);
  view.icon_name = icon ? icon : "";
  const char* path = app_indicator_get_icon_theme_path(tray->indicator);
  view.icon_theme_path = path ? path : "";
  // Any other status, including the one that asks for attention, reads as inactive.
  view.active = app_indicator_get_status(tray->indicator) == APP_INDICATOR_STATUS_ACTIVE;
  GList* children = gtk_container_get_children(GTK_CONTAINER(tray->menu));
  for (GList* node = children; node != nullptr; node = node->next) {
    view.menu.push_back(view_of(GTK_WIDGET(node->data)));
  }
  g_list_free(children);
  return view;
}

// Success means that the tray and entry were found, not that anything was activated: a greyed
// entry also gives success.
Status activate_tray_entry(MenuFactory& factory, const std::string& tray_id,
                           const std::string& entry_id) {
  const auto tray = gtk_tray_parts(factory, tray_id);
  if (!tray) return Error{"No menu bar item " + tray_id + "."};
  GtkWidget* entry = find_entry(tray->menu, entry_id);
  if (entry == nullptr) return Error{"No menu entry " + entry_id + "."};
  // A greyed entry cannot be chosen.
  if (gtk_widget_is_sensitive(entry)) gtk_menu_item_activate(GTK_MENU_ITEM(entry));
  return Status::success();
}

bool iterate_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // The monotonic clock counts microseconds, so a limit of 250 ms adds 250000.
  const gint64 deadline = g_get_monotonic_time() + limit.count() * 1000;
  // The condition is tested before the clock, so one that already holds gives true even with a
  // limit of 0.
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return false;
    // The iteration does not block, so the deadline is still checked when no event arrives. The 2
    // ms pause keeps an idle loop from spinning; a slow callback can overrun the limit.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

bool renew_tray_indicator_for_test(MenuFactory& factory, const std::string& tray_id) {
  return renew_tray_indicator(factory, tray_id);
}

}  // namespace vlm::shell::gtk
