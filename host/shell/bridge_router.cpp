/*
 * Picks who answers a page message. Permission is checked before the facility search, so a refused
 * operation gets the same answer whether or not its facility exists.
 */
#include "shell/bridge_router.hpp"

#include <nlohmann/json.hpp>

namespace vlm::shell {

namespace {
constexpr std::string_view plugin_prefix = "plugin:";
}

void BridgeRouter::route(const BridgeMessage& message, CommandReply reply) {
  const std::string& name = message.command;
  if (!name.starts_with(plugin_prefix)) {
    if (!handler_) {
      reply(make_error("Command " + name + " not found"));
      return;
    }
    handler_->handle(name, message.args, std::move(reply));
    return;
  }

  const std::string_view operation = std::string_view(name).substr(plugin_prefix.size());
  if (!permissions_.allows(operation)) {
    reply(make_error(std::string(operation) + " not allowed on window \"main\""));
    return;
  }
  // "plugin:a|b" gives facility "a" and operation "b"; without a bar the whole text is the
  // facility name and the operation is empty.
  const auto bar = operation.find('|');
  const std::string_view facility_name = operation.substr(0, bar);
  const std::string_view facility_operation =
      bar == std::string_view::npos ? std::string_view() : operation.substr(bar + 1);
  for (Facility* facility : facilities_) {
    if (facility->name() != facility_name) continue;
    // The reply is not moved here because a false return falls through to the error below, which
    // still needs it.
    if (facility->handle(app_, facility_operation, message.args, reply)) return;
    break;
  }
  reply(make_error("Command " + name + " not found"));
}

}  // namespace vlm::shell
