#pragma once
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace vlm::shell {

// The page-side half of the bridge, injected into the top frame before any page script runs.
// It defines `window.__VLM_HOST__` (invoke/listen/unlisten) over the "vlm" script message
// handler and sends `key` with every message. The handler is reachable from every frame of
// the view, but only this script knows the key.
std::string bridge_script(std::string_view key);

// A fresh key for one launch's bridge: 32 random bytes as 64 hex digits.
Result<std::string> new_bridge_key();
// True when `sent` is the launch's key; compares in constant time. An empty key never matches.
bool is_bridge_key(std::string_view sent, std::string_view expected);

// Script that hands one event to every listener on the page.
std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload);

// The bridge's own message framing: {"cmd": string, "args": object, "key": string}.
struct BridgeMessage {
  std::string command;
  nlohmann::json args;
  std::string key{};  // empty when the message carries none
};
// Deeper messages are refused; the page's deepest (a like with its payload) has three levels.
inline constexpr int max_bridge_message_depth = 64;
// Fails with the bridge's error text for malformed messages.
std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text);

}  // namespace vlm::shell
