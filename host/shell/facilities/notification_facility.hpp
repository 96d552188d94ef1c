#pragma once
#include <string>

#include "shell/facility.hpp"

namespace vlm::shell {

// Desktop notifications through the freedesktop notification service. Linux has no
// permission prompt, so permission always reads "granted".
class NotificationFacility final : public Facility {
 public:
  explicit NotificationFacility(std::string app_name);
  ~NotificationFacility() override;
  std::string_view name() const override { return "notification"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

 private:
  bool initialised_ = false;
};

}  // namespace vlm::shell
