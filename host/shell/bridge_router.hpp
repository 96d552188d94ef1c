#pragma once
#include <vector>

#include "shell/app.hpp"
#include "shell/bridge_script.hpp"
#include "shell/command_handler.hpp"
#include "shell/facility.hpp"
#include "shell/permissions.hpp"

namespace vlm::shell {

// Routes one page message: "plugin:<facility>|<operation>" goes through the window's
// permission check to a facility; every other name goes to the program's command handler.
class BridgeRouter {
 public:
  BridgeRouter(App& app, const PermissionSet& permissions, std::vector<Facility*> facilities,
               CommandHandler* handler)
      : app_(app),
        permissions_(permissions),
        facilities_(std::move(facilities)),
        handler_(handler) {}

  void route(const BridgeMessage& message, CommandReply reply);

 private:
  App& app_;
  const PermissionSet& permissions_;
  std::vector<Facility*> facilities_;
  CommandHandler* handler_;
};

}  // namespace vlm::shell
