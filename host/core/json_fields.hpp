#pragma once
// Reading the members of JSON objects from the page and the network, with one wording for a
// member that is missing ("missing field `title`") or of the wrong type ("invalid type for
// field `title`: expected a string").
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace vlm::json_fields {

std::string missing_message(std::string_view key);
std::string mistyped_message(std::string_view key, std::string_view expected);

// The member, or nullptr when `value` is not an object or has no such member.
const nlohmann::json* find(const nlohmann::json& value, std::string_view key);

// Required members: null counts as the wrong type.
Result<std::string> read_string(const nlohmann::json& object, std::string_view key);
Result<bool> read_bool(const nlohmann::json& object, std::string_view key);
Result<double> read_number(const nlohmann::json& object, std::string_view key);
// Missing or null gives nothing; any other type than a string is an error.
Result<std::optional<std::string>> read_optional_string(const nlohmann::json& object,
                                                        std::string_view key);

}  // namespace vlm::json_fields
