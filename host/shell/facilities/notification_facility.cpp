// Posts notifications with org.freedesktop.Notifications.Notify over GDBus. Nothing here waits
// on the bus: a service that never answers costs one pending call until the answer limit, never
// a frozen main loop (docs/notes/notifications.md).
#include "shell/facilities/notification_facility.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

namespace vlm::shell {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kObjectPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// Lets the service choose how long the notification stays.
constexpr gint32 kServerDefaultExpiry = -1;

std::string take_glib_string(gchar* text) {
  std::string copy(text);
  g_free(text);
  return copy;
}

// D-Bus strings must be valid UTF-8; bad bytes become U+FFFD.
std::string valid_utf8(std::string_view text) {
  return take_glib_string(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

// One post on its way: what to send and whom to answer. Freed when the answer has been given.
struct PendingPost {
  CommandReply reply;
  std::string app_name;
  std::string summary;
  std::string body;
  int answer_limit_ms;
};

void on_notify_answered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingPost> post(static_cast<PendingPost*>(data));
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (answer == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    post->reply(make_error(std::move(message)));
    return;
  }
  g_variant_unref(answer);
  post->reply(nlohmann::ordered_json(nullptr));
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingPost> post(static_cast<PendingPost*>(data));
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    post->reply(make_error("Notifications are unavailable."));
    return;
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "sender-pid",
                        g_variant_new_int64(static_cast<gint64>(getpid())));
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", post->app_name.c_str(), 0u, "", post->summary.c_str(),
                    post->body.c_str(), &actions, &hints, kServerDefaultExpiry);
  // The service may be started by the bus on this call (an activatable daemon), so auto-start
  // stays allowed; the answer limit covers that too.
  const int limit = post->answer_limit_ms;
  g_dbus_connection_call(bus, kService, kObjectPath, kInterface, "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, limit, nullptr,
                         on_notify_answered, post.release());
  g_object_unref(bus);
}

}  // namespace

std::string notification_body_markup(std::string_view text) {
  const std::string valid = valid_utf8(text);
  return take_glib_string(g_markup_escape_text(valid.c_str(), static_cast<gssize>(valid.size())));
}

NotificationFacility::NotificationFacility(std::string app_name, int answer_limit_ms)
    : app_name_(valid_utf8(app_name)), answer_limit_ms_(answer_limit_ms) {}

bool NotificationFacility::handle(App&, std::string_view operation, const nlohmann::json& args,
                                  CommandReply& reply) {
  if (operation == "is_permission_granted") {
    reply(nlohmann::ordered_json(true));
  } else if (operation == "request_permission" || operation == "permission_state") {
    reply(nlohmann::ordered_json("granted"));
  } else if (operation == "notify") {
    const auto title = args.find("title");
    const auto body = args.find("body");
    if (title == args.end() || !title->is_string()) {
      reply(make_error("invalid args for command notification|notify: title must be a string"));
      return true;
    }
    const std::string body_text =
        body != args.end() && body->is_string() ? body->get<std::string>() : "";
    // The shared session connection: already open in a running player, opened without blocking
    // otherwise.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus,
              new PendingPost{std::move(reply), app_name_, valid_utf8(title->get<std::string>()),
                              notification_body_markup(body_text), answer_limit_ms_});
  } else {
    return false;
  }
  return true;
}

}  // namespace vlm::shell
