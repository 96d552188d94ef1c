/*
 * Carries the page side and the host side of the message bridge. The injected script tags each
 * command with a per-launch key and turns the host's reply into a promise result. On the host,
 * parse_bridge_message checks a message's shape but does not judge its key; is_bridge_key does
 * that separately. Events go the other way, as small scripts that call the page object's dispatch
 * function.
 */
#include "shell/bridge_script.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace vlm::shell {

// The key is written as a JSON string literal, so quotes or backslashes in it cannot break the
// script. A second injection, or a page without the handler, returns early and changes nothing.
// Dispatch walks a copy of the listeners, so a handler may add or remove listeners while an event
// is delivered, and one that throws is logged without stopping the rest.
std::string bridge_script(std::string_view key) {
  // The key is kept in this closure and the handler's post function is taken before any page
  // script runs, so neither can be read or replaced from outside it.
  return "(() => {\n  const key = " + nlohmann::json(std::string(key)).dump() + ";" + R"JS(
  if (window.__VLM_HOST__) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vlm;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  let nextId = 1;
  const host = {
    invoke(cmd, args) {
      return post({ cmd: String(cmd), args: args === undefined ? {} : args, key }).then(
        (reply) => (reply === undefined || reply === null || reply === "" ? null : JSON.parse(reply)),
        (failure) => {
          // Host failures are plain error sentences, not Error objects.
          throw failure && typeof failure.message === "string" ? failure.message : String(failure);
        },
      );
    },
    listen(event, handler) {
      const id = nextId++;
      listeners.set(id, { event: String(event), handler });
      return id;
    },
    unlisten(id) {
      listeners.delete(id);
    },
  };
  Object.defineProperty(host, "__dispatch", {
    value(event, payload) {
      for (const { event: name, handler } of Array.from(listeners.values())) {
        if (name !== event) continue;
        try {
          handler(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  });
  Object.defineProperty(window, "__VLM_HOST__", { value: Object.freeze(host), configurable: false });
})();)JS";
}

Result<std::string> new_bridge_key() {
  unsigned char bytes[32];
  if (getentropy(bytes, sizeof bytes) != 0)
    return make_error(std::string("No random bytes for the bridge's key: ") + std::strerror(errno));
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char byte : bytes) {
    // High half first: byte 0xa7 becomes "a7", so leading zeros are kept and the length is fixed.
    key += digits[byte >> 4];
    key += digits[byte & 0x0f];
  }
  return key;
}

bool is_bridge_key(std::string_view sent, std::string_view expected) {
  // An absent key parses to an empty string, so without the first test an empty expected key would
  // match it.
  if (expected.empty() || sent.size() != expected.size()) return false;
  // Differing bits pile up and the loop does not stop at the first mismatch: "ab" against "ac"
  // leaves 1.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < sent.size(); ++i)
    difference |= static_cast<unsigned char>(sent[i] ^ expected[i]);
  return difference == 0;
}

// Invalid UTF-8 in the payload is replaced, but the event name is written with the strict default,
// which throws on it.
std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload) {
  return "window.__VLM_HOST__ && window.__VLM_HOST__.__dispatch(" +
         nlohmann::json(std::string(event)).dump() + ", " +
         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

namespace {
struct NestedTooDeeply {};
}  // namespace

std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text) {
  // Copying and writing a JSON tree recurse once per level: a message nested deeper than any
  // command needs is refused while it is parsed, before it can exhaust the stack.
  auto depth_guard = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool starts_container = event == nlohmann::json::parse_event_t::object_start ||
                                  event == nlohmann::json::parse_event_t::array_start;
    // The outermost container has depth 0, so 64 nested levels pass and the 65th throws. Returning
    // false would only discard that value and carry on parsing.
    if (starts_container && depth >= max_bridge_message_depth) throw NestedTooDeeply{};
    return true;
  };
  nlohmann::json message;
  try {
    // With exceptions turned off, a syntax error gives a discarded value, which the test below
    // catches.
    message = nlohmann::json::parse(json_text, depth_guard, false);
  } catch (const NestedTooDeeply&) {
    return "Malformed bridge message: nested deeper than " +
           std::to_string(max_bridge_message_depth) + " levels.";
  }
  if (message.is_discarded() || !message.is_object())
    return std::string("Malformed bridge message: expected an object.");
  const auto command = message.find("cmd");
  if (command == message.end() || !command->is_string())
    return std::string("Malformed bridge message: missing command name.");
  const auto args = message.find("args");
  // Missing arguments become an empty object further down, but an explicit null is refused.
  if (args != message.end() && !args->is_object())
    return std::string("Malformed bridge message: arguments must be an object.");
  const auto key = message.find("key");
  return BridgeMessage{command->get<std::string>(),
                       args == message.end() ? nlohmann::json::object() : *args,
                       key != message.end() && key->is_string() ? key->get<std::string>() : ""};
}

}  // namespace vlm::shell
