#pragma once
// Desktop notifications through the session's freedesktop notification service: each post is
// one Notify call sent without waiting, answered to the page when the service answers.
#include <string>
#include <string_view>

#include "shell/facility.hpp"

namespace vlm::shell {

// Linux has no permission prompt, so permission always reads "granted".
class NotificationFacility final : public Facility {
 public:
  // How long a post waits for the notification service before the page gets an error.
  static constexpr int kDefaultAnswerLimitMs = 3000;

  explicit NotificationFacility(std::string app_name, int answer_limit_ms = kDefaultAnswerLimitMs);
  std::string_view name() const override { return "notification"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

 private:
  std::string app_name_;
  int answer_limit_ms_;
};

// The notification body as the service reads it: markup, so the text is escaped to show as
// written ("Tom & Jerry" -> "Tom &amp; Jerry"). Invalid UTF-8 becomes U+FFFD. The summary is
// plain text for the service and is sent unchanged.
std::string notification_body_markup(std::string_view text);

}  // namespace vlm::shell
