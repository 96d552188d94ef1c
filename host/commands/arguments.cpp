/*
 * Turns one key of a command's JSON arguments into a typed value, or into an error naming both
 * command and key. The typed readers first go through read_present, then let json_fields convert,
 * and wrap its complaint with argument_error.
 */
#include "commands/arguments.hpp"

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"

namespace vlm::commands {

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view problem) {
  // A missing compact for set_window_mode begins: invalid args `compact` for command
  // `set_window_mode`: and then the problem.
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(problem);
}

Result<const nlohmann::json*> read_present(std::string_view command, const nlohmann::json& args,
                                           std::string_view key) {
  const nlohmann::json* found = json_fields::find(args, key);
  if (found == nullptr || found->is_null())
    return make_error(argument_error(command, key, json_fields::missing_message(key)));
  return found;
}

Result<bool> read_bool(std::string_view command, const nlohmann::json& args, std::string_view key) {
  // Checked before the conversion so that an absent or null key gets the missing-field message,
  // whatever the typed reader would say about it.
  auto present = read_present(command, args, key);
  if (!present) return make_error(present.error());
  auto value = json_fields::read_bool(args, key);
  if (!value) return make_error(argument_error(command, key, value.error()));
  return *value;
}

Result<std::string> read_string(std::string_view command, const nlohmann::json& args,
                                std::string_view key) {
  auto present = read_present(command, args, key);
  if (!present) return make_error(present.error());
  auto value = json_fields::read_string(args, key);
  if (!value) return make_error(argument_error(command, key, value.error()));
  return std::move(*value);
}

}  // namespace vlm::commands
