#include "shell/gtk/gtk_menu_entries.hpp"

#include "shell/gtk/gtk_menu_parts.hpp"

namespace vlm::shell::gtk {

namespace {

constexpr const char* kCheckedKey = "vlm-checked";

// The top menu of an entry: up through parent menus and the submenu items they hang from.
GtkWidget* root_menu_of(GtkWidget* entry) {
  GtkWidget* widget = entry;
  for (;;) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent == nullptr || !GTK_IS_MENU(parent)) return nullptr;
    GtkWidget* attached = gtk_menu_get_attach_widget(GTK_MENU(parent));
    if (attached == nullptr || !GTK_IS_MENU_ITEM(attached)) return parent;
    widget = attached;
  }
}

}  // namespace

void set_check_silently(GtkCheckMenuItem* item, bool checked) {
  g_object_set_data(G_OBJECT(item), kCheckedKey, GINT_TO_POINTER(checked ? 1 : 0));
  // set_active emits "activate" when the state changes; that is not a click.
  g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(on_entry_activate), nullptr);
  gtk_check_menu_item_set_active(item, checked);
  g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(on_entry_activate), nullptr);
}

void on_entry_activate(GtkMenuItem* item, gpointer) {
  GtkWidget* widget = GTK_WIDGET(item);
  if (GTK_IS_CHECK_MENU_ITEM(item)) {
    // GTK has already flipped the mark; put back the program's state before the handler runs.
    const bool checked = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCheckedKey)) != 0;
    set_check_silently(GTK_CHECK_MENU_ITEM(item), checked);
  }
  GtkWidget* root = root_menu_of(widget);
  if (root == nullptr) return;
  auto* handler = static_cast<MenuEventHandler*>(g_object_get_data(G_OBJECT(root), kHandlerKey));
  if (handler == nullptr || !*handler) return;
  const std::string id = gtk_menu_entry_id(widget);
  try {
    (*handler)(id);
  } catch (...) {
    // Nothing may unwind through GTK's C frames; the menu's actions drop their failures.
  }
}

GtkWidget* widget_of(const MenuEntryPtr& entry) {
  auto* access = dynamic_cast<const GtkEntryAccess*>(entry.get());
  return access ? access->widget() : nullptr;
}

Status append_all(GtkWidget* menu, const std::vector<MenuEntryPtr>& entries) {
  for (const auto& entry : entries) {
    GtkWidget* widget = entry ? widget_of(entry) : nullptr;
    if (widget == nullptr) return Error{"Menu entry was not made by this menu factory."};
    if (gtk_widget_get_parent(widget) != nullptr) {
      return Error{"Menu entry " + entry->id() + " already belongs to a menu."};
    }
  }
  for (const auto& entry : entries) gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget_of(entry));
  return Status::success();
}

std::string gtk_menu_entry_id(GtkWidget* entry) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(entry), kEntryIdKey));
  return id ? id : "";
}

}  // namespace vlm::shell::gtk
