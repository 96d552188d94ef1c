#pragma once
#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace vlm::shell {

// Answers one page command exactly once, on the main thread: a JSON value or an error text.
using CommandReply = std::function<void(Result<nlohmann::ordered_json>)>;

// The program's own commands, reached through the bridge by name.
class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  virtual void handle(std::string_view name, const nlohmann::json& args, CommandReply reply) = 0;
};

}  // namespace vlm::shell
