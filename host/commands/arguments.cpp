#include "commands/arguments.hpp"

namespace vlm::commands {

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view problem) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(problem);
}

Result<const nlohmann::json*> read_present(std::string_view command, const nlohmann::json& args,
                                           std::string_view key) {
  const auto found = args.is_object() ? args.find(key) : args.end();
  if (found == args.end() || found->is_null())
    return make_error(argument_error(
        command, key,
        "command " + std::string(command) + " missing required key " + std::string(key)));
  return &*found;
}

Result<bool> read_bool(std::string_view command, const nlohmann::json& args, std::string_view key) {
  auto value = read_present(command, args, key);
  if (!value) return make_error(value.error());
  if (!(*value)->is_boolean())
    return make_error(argument_error(command, key, "invalid type: expected a boolean"));
  return (*value)->get<bool>();
}

Result<std::string> read_string(std::string_view command, const nlohmann::json& args,
                                std::string_view key) {
  auto value = read_present(command, args, key);
  if (!value) return make_error(value.error());
  if (!(*value)->is_string())
    return make_error(argument_error(command, key, "invalid type: expected a string"));
  return (*value)->get<std::string>();
}

}  // namespace vlm::commands
