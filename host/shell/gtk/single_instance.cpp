// One player per session through a well-known name on the session bus (GDBus). The first
// launch keeps the name for its whole run; a later one calls the running player's Raise.
#include <gio/gio.h>

#include <cstdio>

#include "shell/single_instance.hpp"

namespace vlm::shell {
namespace {

constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
// The running player may still be starting: its Raise is retried for this long.
constexpr gint64 kAnswerLimitUs = 10 * G_USEC_PER_SEC;

enum class Claim { Owned, Taken, Failed };

Claim request_name(GDBusConnection* bus, const std::string& name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return Claim::Failed;
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  return result == kPrimaryOwner || result == kAlreadyOwner ? Claim::Owned : Claim::Taken;
}

// True once the owner of `name` has shown its window; `error` holds the last refusal.
bool raise_owner(GDBusConnection* bus, const std::string& name, std::string& error) {
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, name.c_str(), "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Raise", nullptr,
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &failure);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return true;
  }
  error = failure->message;
  g_error_free(failure);
  return false;
}

}  // namespace

std::optional<int> defer_to_running_instance(const std::string& bus_name) {
  // The shared session connection; the name stays ours while it is open, that is for the whole
  // run, so this reference is never given back.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return std::nullopt;

  std::string error = "no answer";
  const gint64 deadline = g_get_monotonic_time() + kAnswerLimitUs;
  do {
    switch (request_name(bus, bus_name)) {
      case Claim::Owned:
        return std::nullopt;
      case Claim::Failed:
        // A bus that refuses the name cannot tell players apart: run on our own.
        return std::nullopt;
      case Claim::Taken:
        if (raise_owner(bus, bus_name, error)) return 0;
        break;
    }
    // Starting up (nothing answers Raise yet) or ending (the name may come free).
    g_usleep(100 * 1000);
  } while (g_get_monotonic_time() < deadline);

  std::fprintf(stderr, "The running Radio Velmora player did not answer: %s\n", error.c_str());
  return 1;
}

}  // namespace vlm::shell
