#include "shell/facilities/notification_facility.hpp"

#include <libnotify/notify.h>

#include <nlohmann/json.hpp>

namespace vlm::shell {

NotificationFacility::NotificationFacility(std::string app_name)
    : initialised_(notify_init(app_name.c_str())) {}

NotificationFacility::~NotificationFacility() {
  if (initialised_) notify_uninit();
}

bool NotificationFacility::handle(App&, std::string_view operation, const nlohmann::json& args,
                                  CommandReply& reply) {
  if (operation == "is_permission_granted") {
    reply(nlohmann::ordered_json(true));
  } else if (operation == "request_permission") {
    reply(nlohmann::ordered_json("granted"));
  } else if (operation == "permission_state") {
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
    if (!initialised_) {
      reply(make_error("Notifications are unavailable."));
      return true;
    }
    NotifyNotification* notification =
        notify_notification_new(title->get<std::string>().c_str(),
                                body_text.empty() ? nullptr : body_text.c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(notification, &error);
    g_object_unref(notification);
    if (!shown) {
      std::string message = error ? error->message : "the notification could not be shown";
      g_clear_error(&error);
      reply(make_error(message));
    } else {
      reply(nlohmann::ordered_json(nullptr));
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace vlm::shell
