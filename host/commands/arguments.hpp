#pragma once
// Reading a command's page arguments. A missing or mistyped key is refused with the
// bridge's own error naming the command and the key; the command then does not run. A null
// argument counts as missing.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace vlm::commands {

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view problem);

Result<bool> read_bool(std::string_view command, const nlohmann::json& args, std::string_view key);
Result<std::string> read_string(std::string_view command, const nlohmann::json& args,
                                std::string_view key);
// Finds `key` as present (any JSON type but null); the caller converts the value.
Result<const nlohmann::json*> read_present(std::string_view command, const nlohmann::json& args,
                                           std::string_view key);

}  // namespace vlm::commands
