/*
 * Builds menus and tray items out of GTK widgets behind the toolkit-neutral factory interface.
 * Entries are made first, then appended to a submenu or menu, and a finished menu is handed to a
 * tray item. One accelerator group, shared by the factory's entries, carries their key equivalents
 * until a window is bound to it. The free functions at the end take the neutral interface, find
 * out by a cast whether it is this factory, and give a plain fallback answer when it is not.
 */
#include "shell/gtk/gtk_menu.hpp"

#include <gtk/gtk.h>

#include "shell/gtk/gtk_accelerator.hpp"
#include "shell/gtk/gtk_menu_entries.hpp"
#include "shell/gtk/gtk_menu_parts.hpp"
#include "shell/gtk/gtk_tray_indicator.hpp"

namespace vlm::shell::gtk {
namespace {

constexpr const char* kAccelGroupKey = "vlm-accel-group";

Error no_display() { return Error{"The menu needs a display: GTK is not initialised."}; }
// Each create method asks this before it makes a widget, so a call without a display returns an
// error and never reaches GTK's constructors.
bool has_display() { return gdk_display_get_default() != nullptr; }

class GtkMenuFactory : public MenuFactory {
 public:
  explicit GtkMenuFactory(std::string icon_dir) : trays_(std::move(icon_dir)) {}
  // Drops only the factory's own reference; entries with a key equivalent hold one each, so the
  // group can outlive the factory.
  ~GtkMenuFactory() override {
    if (accel_group_ != nullptr) g_object_unref(accel_group_);
  }

  Result<MenuItemPtr> create_item(const std::string& id, const std::string& text, bool enabled,
                                  const std::string& accelerator) override {
    if (!has_display()) return no_display();
    Accelerator keys;
    // Parsed before the widget exists, so a bad key equivalent fails with nothing built. An empty
    // text means the entry has none.
    if (!accelerator.empty()) {
      auto parsed = parse_accelerator(accelerator);
      if (!parsed) return Error{parsed.error()};
      keys = *parsed;
    }
    auto item = std::make_shared<GtkItem>(id, gtk_menu_item_new_with_label(""));
    if (Status s = item->set_text(text); !s) return Error{s.error()};
    GtkWidget* widget = item->widget();
    gtk_widget_set_sensitive(widget, enabled);
    if (!accelerator.empty()) {
      // Shown beside the label and exported with the menu; the key itself is bound by the
      // window that wants it.
      gtk_widget_add_accelerator(widget, "activate", accel_group(), keys.key, keys.modifiers,
                                 GTK_ACCEL_VISIBLE);
      // The label watches the group's closure until the item is disposed: keep the group
      // alive that long, even when the factory goes first.
      g_object_set_data_full(G_OBJECT(widget), kAccelGroupKey, g_object_ref(accel_group()),
                             g_object_unref);
    }
    g_signal_connect(widget, "activate", G_CALLBACK(on_entry_activate), nullptr);
    gtk_widget_show(widget);
    return MenuItemPtr(item);
  }

  Result<CheckMenuItemPtr> create_check_item(const std::string& id, const std::string& text,
                                             bool enabled, bool checked) override {
    if (!has_display()) return no_display();
    auto item = std::make_shared<GtkCheckItem>(id, gtk_check_menu_item_new_with_label(""));
    if (Status s = item->set_text(text); !s) return Error{s.error()};
    GtkWidget* widget = item->widget();
    gtk_widget_set_sensitive(widget, enabled);
    g_signal_connect(widget, "activate", G_CALLBACK(on_entry_activate), nullptr);
    (void)item->set_checked(checked);
    gtk_widget_show(widget);
    return CheckMenuItemPtr(item);
  }

  Result<MenuEntryPtr> create_submenu(const std::string& id, const std::string& text, bool enabled,
                                      const std::vector<MenuEntryPtr>& entries) override {
    if (!has_display()) return no_display();
    // The explicit length makes an embedded NUL fail too, so the c_str() below cannot cut the
    // label short.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      return Error{"Menu text is not valid UTF-8."};
    }
    GtkWidget* submenu = gtk_menu_new();
    // A new menu's reference is floating; sinking it makes it ours, so the failure path below can
    // release the menu with a plain unref.
    g_object_ref_sink(submenu);
    Status appended = append_all(submenu, entries);
    if (!appended) {
      g_object_unref(submenu);
      return Error{appended.error()};
    }
    auto entry = std::make_shared<GtkPlainEntry>(id, gtk_menu_item_new_with_label(text.c_str()));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry->widget()), submenu);
    g_object_unref(submenu);  // the item holds it now
    gtk_widget_set_sensitive(entry->widget(), enabled);
    gtk_widget_show(entry->widget());
    return MenuEntryPtr(entry);
  }

  Result<MenuEntryPtr> create_separator() override {
    if (!has_display()) return no_display();
    // No id and no activate handler: a separator reports nothing when the menu is used.
    auto entry = std::make_shared<GtkPlainEntry>("", gtk_separator_menu_item_new());
    gtk_widget_show(entry->widget());
    return MenuEntryPtr(entry);
  }

  Result<MenuPtr> create_menu(const std::vector<MenuEntryPtr>& entries) override {
    if (!has_display()) return no_display();
    auto menu = std::make_shared<GtkMenuHandle>(gtk_menu_new());
    if (Status s = append_all(menu->widget(), entries); !s) return Error{s.error()};
    return MenuPtr(menu);
  }

  Status create_tray_icon(TrayIconSpec spec) override {
    if (!has_display()) return no_display();
    // Every check that can refuse comes before the handler is stored and the tray is added, so a
    // refused spec leaves the existing trays in place.
    if (trays_.contains(spec.id)) return Error{"Menu bar item " + spec.id + " already exists."};
    // The cast gives null both for a missing menu and for one made by another implementation,
    // whose widget could not be reached here.
    auto menu = std::dynamic_pointer_cast<GtkMenuHandle>(spec.menu);
    if (!menu) return Error{"Menu bar item " + spec.id + " has no menu of this factory."};
    if (Status s = trays_.check_icon(spec.id, spec.icon_png); !s) return s;

    // The menu widget owns the handler and deletes it when finalised. The key holds one handler
    // per menu: storing another under it deletes the earlier one.
    g_object_set_data_full(
        G_OBJECT(menu->widget()), kHandlerKey, new MenuEventHandler(std::move(spec.on_menu_event)),
        [](gpointer handler) { delete static_cast<MenuEventHandler*>(handler); });
    trays_.add(spec.id, std::move(menu), std::move(spec.tooltip));
    return Status::success();
  }

  TrayIndicators& trays() { return trays_; }
  const TrayIndicators& trays() const { return trays_; }

  // The group every key equivalent of this factory's entries belongs to.
  GtkAccelGroup* key_equivalents() { return accel_group(); }

 private:
  // Made on first use, by an entry or by a window, whichever comes first. Both get the same group,
  // so entries created after the window was bound still add their keys to it.
  GtkAccelGroup* accel_group() {
    if (accel_group_ == nullptr) accel_group_ = gtk_accel_group_new();
    return accel_group_;
  }

  GtkAccelGroup* accel_group_ = nullptr;
  TrayIndicators trays_;
};

const GtkMenuFactory* as_gtk(const MenuFactory& factory) {
  return dynamic_cast<const GtkMenuFactory*>(&factory);
}

}  // namespace

std::unique_ptr<MenuFactory> make_gtk_menu_factory(std::string icon_dir) {
  return std::make_unique<GtkMenuFactory>(std::move(icon_dir));
}

void bind_menu_accelerators(MenuFactory& factory, GtkWindow* window) {
  auto* gtk = dynamic_cast<GtkMenuFactory*>(&factory);
  if (gtk == nullptr || window == nullptr) return;
  gtk_window_add_accel_group(window, gtk->key_equivalents());
}

// A factory of another kind counts as reachable: the window's hide guard refuses on false, so
// hiding is not blocked where there are no trays to ask about.
bool tray_items_reachable(const MenuFactory& factory) {
  const GtkMenuFactory* gtk = as_gtk(factory);
  return gtk == nullptr || gtk->trays().reachable();
}

// Empty for another kind of factory as well as for an unknown id, so callers cannot tell the two
// apart.
std::optional<GtkTrayParts> gtk_tray_parts(const MenuFactory& factory, const std::string& tray_id) {
  const GtkMenuFactory* gtk = as_gtk(factory);
  const Tray* tray = gtk ? gtk->trays().find(tray_id) : nullptr;
  if (tray == nullptr) return std::nullopt;
  return GtkTrayParts{tray->indicator, tray->menu->widget()};
}

// Needs the mutable factory, hence its own cast instead of as_gtk; another kind of factory gives
// false.
bool renew_tray_indicator(MenuFactory& factory, const std::string& tray_id) {
  auto* gtk = dynamic_cast<GtkMenuFactory*>(&factory);
  return gtk != nullptr && gtk->trays().renew(tray_id);
}

}  // namespace vlm::shell::gtk
