#pragma once
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace vlm::shell {

// The page-side half of the bridge, injected before any page script runs. It defines
// `window.__VLM_HOST__` (invoke/listen/unlisten) over the "vlm" script message handler.
std::string_view bridge_script();

// Script that hands one event to every listener on the page.
std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload);

// The bridge's own message framing: {"cmd": string, "args": object}.
struct BridgeMessage {
  std::string command;
  nlohmann::json args;
};
// Deeper messages are refused; the page's deepest (a like with its payload) has three levels.
inline constexpr int max_bridge_message_depth = 64;
// Fails with the bridge's error text for malformed messages.
std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text);

}  // namespace vlm::shell
