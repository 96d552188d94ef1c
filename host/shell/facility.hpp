#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "shell/app.hpp"
#include "shell/app_context.hpp"
#include "shell/command_handler.hpp"

namespace vlm::shell {

// A shell facility adds page operations "name|operation" behind the permission check.
class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::string_view name() const = 0;
  // Called once by the shell with the application context when it runs, before any
  // operation reaches the facility.
  virtual void start(const AppContext& context) { (void)context; }
  // Returns false when the facility has no such operation.
  virtual bool handle(App& app, std::string_view operation, const nlohmann::json& args,
                      CommandReply& reply) = 0;
};

}  // namespace vlm::shell
