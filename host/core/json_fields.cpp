/*
 * Looks members up in a parsed JSON object and hands them out as typed values or as one error
 * sentence. The required readers go through read_typed, which finds the member, tests its type and
 * only then converts it, so a missing or mistyped member becomes an Error and not an exception.
 * read_optional_string does its own test because null is a valid answer there.
 */
#include "core/json_fields.hpp"

#include <nlohmann/json.hpp>

namespace vlm::json_fields {
namespace {

// The type test is a template argument, so each reader fixes the C++ type and the accepted JSON
// types together. is_number accepts integers too: read_number gives 1.0 for 1.
template <class T, bool (nlohmann::json::*is_type)() const noexcept>
Result<T> read_typed(const nlohmann::json& object, std::string_view key,
                     std::string_view expected) {
  const nlohmann::json* member = find(object, key);
  if (member == nullptr) return make_error(missing_message(key));
  if (!(member->*is_type)()) return make_error(mistyped_message(key, expected));
  return member->get<T>();
}

}  // namespace

std::string missing_message(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
}

std::string mistyped_message(std::string_view key, std::string_view expected) {
  return "invalid type for field `" + std::string(key) + "`: expected " + std::string(expected);
}

// The pointer leads into `value` itself, so it must not be used after `value` is changed or gone.
const nlohmann::json* find(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

Result<std::string> read_string(const nlohmann::json& object, std::string_view key) {
  return read_typed<std::string, &nlohmann::json::is_string>(object, key, "a string");
}

Result<bool> read_bool(const nlohmann::json& object, std::string_view key) {
  return read_typed<bool, &nlohmann::json::is_boolean>(object, key, "a boolean");
}

Result<double> read_number(const nlohmann::json& object, std::string_view key) {
  return read_typed<double, &nlohmann::json::is_number>(object, key, "a number");
}

Result<std::optional<std::string>> read_optional_string(const nlohmann::json& object,
                                                        std::string_view key) {
  const nlohmann::json* member = find(object, key);
  if (member == nullptr || member->is_null()) return std::optional<std::string>();
  if (!member->is_string()) return make_error(mistyped_message(key, "a string or null"));
  return std::optional<std::string>(member->get<std::string>());
}

}  // namespace vlm::json_fields
