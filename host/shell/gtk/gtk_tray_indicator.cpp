#include "shell/gtk/gtk_tray_indicator.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gtk/tray_indicator_type.hpp"

namespace vlm::shell::gtk {

namespace {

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

}  // namespace

TrayIndicators::~TrayIndicators() {
  for (auto& [id, tray] : trays_) {
    if (tray.connection_check != 0) g_source_remove(tray.connection_check);
    g_object_unref(tray.indicator);
  }
  if (session_bus_ != nullptr) g_object_unref(session_bus_);
}

Status TrayIndicators::check_icon(const std::string& id,
                                  const std::vector<unsigned char>& png) const {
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
  if (!decoded || pixbuf == nullptr) return Error{"Menu bar icon could not be decoded: " + message};
  if (!has_alpha) return Error{"Menu bar icon has no transparency."};
  const std::string icon_file = icon_dir_ + "/" + id + ".png";
  if (!g_file_test(icon_file.c_str(), G_FILE_TEST_IS_REGULAR)) {
    return Error{"Menu bar icon file is missing: " + icon_file};
  }
  return Status::success();
}

void TrayIndicators::add(const std::string& id, std::shared_ptr<GtkMenuHandle> menu,
                         std::string tooltip) {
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
  Tray& tray = trays_[id];
  tray.menu = std::move(menu);
  tray.tooltip = std::move(tooltip);
  tray.indicator = new_indicator(id, icon_dir_, tray.tooltip, tray.menu->widget());
  watch_connection(id);
}

bool TrayIndicators::renew(const std::string& id) {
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

bool TrayIndicators::reachable() const {
  if (trays_.empty() || session_bus_ == nullptr) return true;
  if (!bus_name_has_owner(session_bus_, kTrayHost)) return true;
  return items_taken_by_tray_host(session_bus_) >= static_cast<int>(trays_.size());
}

void TrayIndicators::watch_connection(const std::string& id) {
  if (session_bus_ == nullptr) return;  // a status icon, nothing to watch
  trays_[id].connection_check = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 1, &TrayIndicators::check_connection, new ConnectionCheck{this, id},
      [](gpointer check) { delete static_cast<ConnectionCheck*>(check); });
}

gboolean TrayIndicators::check_connection(gpointer data) {
  auto* check = static_cast<ConnectionCheck*>(data);
  Tray& tray = check->owner->trays_[check->id];
  ++tray.seconds_watched;
  if (indicator_connected(tray.indicator) || tray.seconds_watched >= kConnectionWatchSeconds ||
      tray.renewals >= kMaxRenewals) {
    tray.connection_check = 0;
    return G_SOURCE_REMOVE;
  }
  if (tray.seconds_watched >= kConnectionGraceSeconds &&
      bus_name_has_owner(check->owner->session_bus_, kTrayHost)) {
    g_printerr("The menu bar item did not reach the tray host; making it again.\n");
    check->owner->renew(check->id);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace vlm::shell::gtk
