#include "shell/gtk/gtk_menu.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "shell/gtk/gtk_menu_parts.hpp"
#include "shell/gtk/tray_indicator.hpp"

#include <cctype>
#include <map>
#include <sstream>

namespace vlm::shell::gtk {
namespace {

constexpr const char* kEntryIdKey = "vlm-entry-id";
constexpr const char* kCheckedKey = "vlm-checked";
constexpr const char* kHandlerKey = "vlm-menu-handler";
constexpr const char* kAccelGroupKey = "vlm-accel-group";

Error no_display() { return Error{"The menu needs a display: GTK is not initialised."}; }
bool has_display() { return gdk_display_get_default() != nullptr; }

// ---- accelerators ----

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// "CmdOrCtrl+Space" -> Ctrl+space. On Linux the Command side of CmdOrCtrl is Control.
Result<Accelerator> parse_accelerator(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, '+');) parts.push_back(part);
  if (parts.empty() || parts.back().empty()) return Error{"Unsupported accelerator: " + text};

  Accelerator accelerator;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& modifier = parts[i];
    if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl" ||
        modifier == "Control") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_CONTROL_MASK);
    } else if (modifier == "Shift") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_SHIFT_MASK);
    } else if (modifier == "Alt") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_MOD1_MASK);
    } else {
      return Error{"Unsupported accelerator: " + text};
    }
  }
  std::string key = parts.back();
  if (key.size() == 1) {
    accelerator.key = gdk_unicode_to_keyval(std::tolower(static_cast<unsigned char>(key[0])));
  } else {
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    accelerator.key = gdk_keyval_from_name(key.c_str());
  }
  if (accelerator.key == GDK_KEY_VoidSymbol || accelerator.key == 0) {
    return Error{"Unsupported accelerator: " + text};
  }
  return accelerator;
}

// ---- dispatch ----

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

void on_activate(GtkMenuItem* item, gpointer);

void set_check_silently(GtkCheckMenuItem* item, bool checked) {
  g_object_set_data(G_OBJECT(item), kCheckedKey, GINT_TO_POINTER(checked ? 1 : 0));
  // set_active emits "activate" when the state changes; that is not a click.
  g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(on_activate), nullptr);
  gtk_check_menu_item_set_active(item, checked);
  g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(on_activate), nullptr);
}

void on_activate(GtkMenuItem* item, gpointer) {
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

// ---- entries ----

// Holds a reference on the widget for as long as a handle exists.
class WidgetRef {
 public:
  explicit WidgetRef(GtkWidget* widget) : widget_(GTK_WIDGET(g_object_ref_sink(widget))) {}
  ~WidgetRef() { g_object_unref(widget_); }
  WidgetRef(const WidgetRef&) = delete;
  WidgetRef& operator=(const WidgetRef&) = delete;
  GtkWidget* get() const { return widget_; }

 private:
  GtkWidget* widget_;
};

// Every entry the factory hands out can give its widget back when a menu is assembled.
class GtkEntryAccess {
 public:
  virtual ~GtkEntryAccess() = default;
  virtual GtkWidget* widget() const = 0;
};

GtkWidget* widget_of(const MenuEntryPtr& entry) {
  auto* access = dynamic_cast<const GtkEntryAccess*>(entry.get());
  return access ? access->widget() : nullptr;
}

template <class Base>
class GtkLabelledEntry : public Base, public GtkEntryAccess {
 public:
  GtkLabelledEntry(std::string id, GtkWidget* widget) : id_(std::move(id)), ref_(widget) {
    g_object_set_data_full(G_OBJECT(ref_.get()), kEntryIdKey, g_strdup(id_.c_str()), g_free);
  }
  const std::string& id() const override { return id_; }
  GtkWidget* widget() const override { return ref_.get(); }

  Status set_text(const std::string& text) override {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      return Error{"Menu text is not valid UTF-8."};
    }
    gtk_menu_item_set_label(GTK_MENU_ITEM(ref_.get()), text.c_str());
    return Status::success();
  }
  Result<std::string> text() const override {
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(ref_.get()));
    return std::string(label ? label : "");
  }
  Result<bool> is_enabled() const override {
    return static_cast<bool>(gtk_widget_get_sensitive(ref_.get()));
  }

 private:
  std::string id_;
  WidgetRef ref_;
};

using GtkItem = GtkLabelledEntry<MenuItem>;

class GtkCheckItem : public GtkLabelledEntry<CheckMenuItem> {
 public:
  using GtkLabelledEntry::GtkLabelledEntry;
  Status set_checked(bool checked) override {
    set_check_silently(GTK_CHECK_MENU_ITEM(widget()), checked);
    return Status::success();
  }
  Result<bool> is_checked() const override {
    return static_cast<bool>(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget())));
  }
};

class GtkPlainEntry : public MenuEntry, public GtkEntryAccess {
 public:
  GtkPlainEntry(std::string id, GtkWidget* widget) : id_(std::move(id)), ref_(widget) {
    g_object_set_data_full(G_OBJECT(ref_.get()), kEntryIdKey, g_strdup(id_.c_str()), g_free);
  }
  const std::string& id() const override { return id_; }
  GtkWidget* widget() const override { return ref_.get(); }

 private:
  std::string id_;
  WidgetRef ref_;
};

class GtkMenuHandle : public Menu {
 public:
  explicit GtkMenuHandle(GtkWidget* menu) : ref_(menu) {}
  GtkWidget* widget() const { return ref_.get(); }

 private:
  WidgetRef ref_;
};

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

// ---- the factory ----

struct Tray {
  AppIndicator* indicator = nullptr;
  std::shared_ptr<GtkMenuHandle> menu;
  std::string tooltip;
  guint connection_check = 0;  // the timer that watches the indicator's first seconds
  int seconds_watched = 0;
  int renewals = 0;
};

AppIndicator* new_indicator(const std::string& id, const std::string& icon_dir,
                            const std::string& tooltip, GtkWidget* menu) {
  // The indicator shows its menu on a left click; there is no title beside the icon.
  AppIndicator* indicator = make_tray_indicator(id, icon_dir);
  app_indicator_set_title(indicator, tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return indicator;
}

bool indicator_connected(AppIndicator* indicator) {
  gboolean connected = FALSE;
  g_object_get(indicator, "connected", &connected, nullptr);
  return connected;
}

// True while some process owns `name` on the session bus.
bool bus_name_has_owner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

constexpr char kTrayHost[] = "org.kde.StatusNotifierWatcher";

// How many items of the connection `bus` the tray host has taken, by its own list of them
// ("SENDER/PATH" or "SENDER"); -1 when it does not answer.
int items_taken_by_tray_host(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kTrayHost, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kTrayHost, "RegisteredStatusNotifierItems"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (reply == nullptr) return -1;
  GVariant* items = nullptr;
  g_variant_get(reply, "(v)", &items);
  int taken = 0;
  if (g_variant_is_of_type(items, G_VARIANT_TYPE_STRING_ARRAY)) {
    const std::string sender = g_dbus_connection_get_unique_name(bus);
    GVariantIter iter;
    g_variant_iter_init(&iter, items);
    const char* item = nullptr;
    while (g_variant_iter_next(&iter, "&s", &item)) {
      const std::string entry = item;
      if (entry == sender || entry.starts_with(sender + "/")) ++taken;
    }
  }
  g_variant_unref(items);
  g_variant_unref(reply);
  return taken;
}

class GtkMenuFactory : public MenuFactory {
 public:
  explicit GtkMenuFactory(std::string icon_dir) : icon_dir_(std::move(icon_dir)) {}
  ~GtkMenuFactory() override {
    for (auto& [id, tray] : trays_) {
      if (tray.connection_check != 0) g_source_remove(tray.connection_check);
      g_object_unref(tray.indicator);
    }
    if (accel_group_ != nullptr) g_object_unref(accel_group_);
    if (session_bus_ != nullptr) g_object_unref(session_bus_);
  }

  Result<MenuItemPtr> create_item(const std::string& id, const std::string& text, bool enabled,
                                  const std::string& accelerator) override {
    if (!has_display()) return no_display();
    Accelerator keys;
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
    g_signal_connect(widget, "activate", G_CALLBACK(on_activate), nullptr);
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
    g_signal_connect(widget, "activate", G_CALLBACK(on_activate), nullptr);
    (void)item->set_checked(checked);
    gtk_widget_show(widget);
    return CheckMenuItemPtr(item);
  }

  Result<MenuEntryPtr> create_submenu(const std::string& id, const std::string& text, bool enabled,
                                      const std::vector<MenuEntryPtr>& entries) override {
    if (!has_display()) return no_display();
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      return Error{"Menu text is not valid UTF-8."};
    }
    GtkWidget* submenu = gtk_menu_new();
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
    if (trays_.count(spec.id) != 0) return Error{"Menu bar item " + spec.id + " already exists."};
    auto menu = std::dynamic_pointer_cast<GtkMenuHandle>(spec.menu);
    if (!menu) return Error{"Menu bar item " + spec.id + " has no menu of this factory."};
    if (Status s = check_icon(spec.icon_png); !s) return s;
    const std::string icon_file = icon_dir_ + "/" + spec.id + ".png";
    if (!g_file_test(icon_file.c_str(), G_FILE_TEST_IS_REGULAR)) {
      return Error{"Menu bar icon file is missing: " + icon_file};
    }

    g_object_set_data_full(
        G_OBJECT(menu->widget()), kHandlerKey, new MenuEventHandler(std::move(spec.on_menu_event)),
        [](gpointer handler) { delete static_cast<MenuEventHandler*>(handler); });
    // The indicator looks up the session bus and watches for the tray host at the same time;
    // when the host's name is reported before the indicator has its own connection, it never
    // registers (a GLib-GIO critical, and no item). With the bus already open that is rare
    // (about 1 launch in 100 under load); the connection check below mends the rest.
    GError* bus_error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error);
    if (bus == nullptr) {
      // No session bus: the indicator falls back to a status icon by itself.
      g_clear_error(&bus_error);
    } else if (session_bus_ == nullptr) {
      session_bus_ = bus;  // kept open for the life of the factory
    } else {
      g_object_unref(bus);
    }
    Tray& tray = trays_[spec.id];
    tray.menu = menu;
    tray.tooltip = spec.tooltip;
    tray.indicator = new_indicator(spec.id, icon_dir_, tray.tooltip, menu->widget());
    watch_connection(spec.id);
    return Status::success();
  }

  // Makes the indicator of tray `id` anew with the same menu, as if it had just been created;
  // false when there is no such tray.
  bool renew_indicator(const std::string& id) {
    auto found = trays_.find(id);
    if (found == trays_.end()) return false;
    Tray& tray = found->second;
    // The old one first: it withdraws the item's object path, which the new one exports again.
    // An indicator that lost the race keeps a reference to itself for the host proxy that was
    // never made, so the last unref would never come: it is disposed explicitly instead. Its
    // dispose may not run twice (it releases its menu server without forgetting it), so our
    // reference is left with it: one inert object per renewal, at most three a run.
    g_object_run_dispose(G_OBJECT(tray.indicator));
    tray.indicator = new_indicator(id, icon_dir_, tray.tooltip, tray.menu->widget());
    ++tray.renewals;
    tray.seconds_watched = 0;
    // The new indicator can lose the same race; it is watched like a first one.
    if (tray.connection_check == 0) watch_connection(id);
    return true;
  }

  const Tray* tray(const std::string& id) const {
    auto found = trays_.find(id);
    return found == trays_.end() ? nullptr : &found->second;
  }

  // The group every key equivalent of this factory's entries belongs to.
  GtkAccelGroup* key_equivalents() { return accel_group(); }

  // False when a tray host runs but has not taken all of our items: an item it refused, or
  // has not answered yet, is nowhere to be seen. The indicator's "connected" cannot tell: it
  // only says that the host exists. Without a tray host the indicator shows a status icon
  // instead, which cannot be checked from here.
  bool trays_reachable() const {
    if (trays_.empty() || session_bus_ == nullptr) return true;
    if (!bus_name_has_owner(session_bus_, kTrayHost)) return true;
    return items_taken_by_tray_host(session_bus_) >= static_cast<int>(trays_.size());
  }

 private:
  static Status check_icon(const std::vector<unsigned char>& png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    const bool decoded = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
                         gdk_pixbuf_loader_close(loader, &error);
    std::string message = error ? error->message : "";
    if (error != nullptr) g_error_free(error);
    GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    const bool has_alpha = pixbuf != nullptr && gdk_pixbuf_get_has_alpha(pixbuf);
    if (!decoded) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    if (!decoded || pixbuf == nullptr)
      return Error{"Menu bar icon could not be decoded: " + message};
    if (!has_alpha) return Error{"Menu bar icon has no transparency."};
    return Status::success();
  }

  GtkAccelGroup* accel_group() {
    if (accel_group_ == nullptr) accel_group_ = gtk_accel_group_new();
    return accel_group_;
  }

  // An indicator that lost the race described in create_tray_icon never reaches the tray host,
  // however long it waits: its proxy to the host was never made. It is told apart by being
  // unconnected while the host runs; such an indicator is made anew (at most three times).
  static constexpr int kConnectionGraceSeconds = 3;
  static constexpr int kConnectionWatchSeconds = 15;
  static constexpr int kMaxRenewals = 3;

  struct ConnectionCheck {
    GtkMenuFactory* factory;
    std::string id;
  };

  void watch_connection(const std::string& id) {
    if (session_bus_ == nullptr) return;  // a status icon, nothing to watch
    trays_[id].connection_check = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, 1, &GtkMenuFactory::check_connection, new ConnectionCheck{this, id},
        [](gpointer check) { delete static_cast<ConnectionCheck*>(check); });
  }

  static gboolean check_connection(gpointer data) {
    auto* check = static_cast<ConnectionCheck*>(data);
    Tray& tray = check->factory->trays_[check->id];
    ++tray.seconds_watched;
    if (indicator_connected(tray.indicator) || tray.seconds_watched >= kConnectionWatchSeconds ||
        tray.renewals >= kMaxRenewals) {
      tray.connection_check = 0;
      return G_SOURCE_REMOVE;
    }
    if (tray.seconds_watched >= kConnectionGraceSeconds &&
        bus_name_has_owner(check->factory->session_bus_, kTrayHost)) {
      g_printerr("The menu bar item did not reach the tray host; making it again.\n");
      check->factory->renew_indicator(check->id);
    }
    return G_SOURCE_CONTINUE;
  }

  std::string icon_dir_;
  GtkAccelGroup* accel_group_ = nullptr;
  GDBusConnection* session_bus_ = nullptr;
  std::map<std::string, Tray> trays_;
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

bool tray_items_reachable(const MenuFactory& factory) {
  const GtkMenuFactory* gtk = as_gtk(factory);
  return gtk == nullptr || gtk->trays_reachable();
}

std::optional<GtkTrayParts> gtk_tray_parts(const MenuFactory& factory, const std::string& tray_id) {
  const GtkMenuFactory* gtk = as_gtk(factory);
  const Tray* tray = gtk ? gtk->tray(tray_id) : nullptr;
  if (tray == nullptr) return std::nullopt;
  return GtkTrayParts{tray->indicator, tray->menu->widget()};
}

bool renew_tray_indicator(MenuFactory& factory, const std::string& tray_id) {
  auto* gtk = dynamic_cast<GtkMenuFactory*>(&factory);
  return gtk != nullptr && gtk->renew_indicator(tray_id);
}

std::string gtk_menu_entry_id(GtkWidget* entry) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(entry), kEntryIdKey));
  return id ? id : "";
}

}  // namespace vlm::shell::gtk
