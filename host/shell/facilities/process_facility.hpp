#pragma once
#include <string>

#include "shell/facility.hpp"

namespace vlm::shell {

// Process control: "restart" replaces the running program with a fresh start of the same
// executable; "exit" ends it (the page's permissions refuse that one).
class ProcessFacility final : public Facility {
 public:
  ProcessFacility();
  std::string_view name() const override { return "process"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

 private:
  std::string executable_;
};

}  // namespace vlm::shell
