#pragma once
#include "shell/app_context.hpp"
#include "shell/facility.hpp"

namespace vlm::shell {

// Signed self-update. The check answers "no update" until the release feed client lands.
class UpdaterFacility final : public Facility {
 public:
  explicit UpdaterFacility(UpdaterSettings settings) : settings_(std::move(settings)) {}
  std::string_view name() const override { return "updater"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

 private:
  UpdaterSettings settings_;
};

}  // namespace vlm::shell
