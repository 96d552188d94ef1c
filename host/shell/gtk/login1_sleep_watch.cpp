// Sleep and wake on Linux: the login manager's PrepareForSleep signal on the system bus,
// through GDBus. Only the login manager itself is listened to, so no other client of the bus
// can pose as a wake-up.
#include <gio/gio.h>

#include <string>

#include "shell/system_sleep.hpp"

namespace vlm::shell {
namespace {

constexpr const char* kLogin1Name = "org.freedesktop.login1";
constexpr const char* kLogin1Path = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
// The questions are asked once, on the main loop at start: a bus that does not answer must
// not hold up the window for the library's default of 25 s.
constexpr int kCallTimeoutMs = 2000;

std::string take_message(GError* error) {
  std::string message = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return message;
}

// Whether `name` has an owner now or can be started by the bus on demand.
bool name_is_reachable(GDBusConnection* bus, const char* name) {
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, nullptr);
  gboolean has_owner = FALSE;
  if (owned != nullptr) {
    g_variant_get(owned, "(b)", &has_owner);
    g_variant_unref(owned);
  }
  if (has_owner) return true;
  GVariant* activatable = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, nullptr, nullptr);
  if (activatable == nullptr) return false;
  GVariantIter* names = nullptr;
  g_variant_get(activatable, "(as)", &names);
  bool found = false;
  const gchar* listed = nullptr;
  while (!found && g_variant_iter_next(names, "&s", &listed)) found = g_strcmp0(listed, name) == 0;
  g_variant_iter_free(names);
  g_variant_unref(activatable);
  return found;
}

class Login1SleepWatch final : public SleepWatch {
 public:
  Login1SleepWatch(GDBusConnection* bus, SleepHandler handler)
      : bus_(bus), handler_(std::move(handler)) {
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, kLogin1Name, kManagerInterface, "PrepareForSleep", kLogin1Path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
  }

  ~Login1SleepWatch() override {
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_object_unref(bus_);
  }

  Login1SleepWatch(const Login1SleepWatch&) = delete;
  Login1SleepWatch& operator=(const Login1SleepWatch&) = delete;

 private:
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean going_to_sleep = FALSE;
    g_variant_get(parameters, "(b)", &going_to_sleep);
    static_cast<Login1SleepWatch*>(self)->handler_(going_to_sleep != FALSE);
  }

  GDBusConnection* bus_;
  SleepHandler handler_;
  guint subscription_ = 0;
};

}  // namespace

Result<std::unique_ptr<SleepWatch>> watch_system_sleep(SleepHandler handler) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (bus == nullptr) return Error{"The system bus is unavailable: " + take_message(error)};
  // The shared connection would end the whole player if the bus went away.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  if (!name_is_reachable(bus, kLogin1Name)) {
    g_object_unref(bus);
    return Error{std::string("The login manager (") + kLogin1Name + ") is not on the system bus."};
  }
  return std::unique_ptr<SleepWatch>(new Login1SleepWatch(bus, std::move(handler)));
}

}  // namespace vlm::shell
