/*
 * Parses JSON text into a tree, with a guard that watches nesting as the parser goes; the guard's
 * exception and the library's own both end as error results.
 */
#include "net/json_reading.hpp"

#include <string>

#include <nlohmann/json.hpp>

namespace vlm::net {

namespace {

// Thrown because returning false from the parser's callback would merely drop the value and carry
// on.
struct TooDeep {};

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string without_exception_prefix(std::string message) {
  // Text without a closing "] " is kept whole.
  if (message.starts_with("[json.exception.")) {
    auto end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

}  // namespace

Result<nlohmann::json> parse_json_document(std::string_view text) {
  // `depth` counts the containers around the one that starts: 0 for the outermost.
  auto depth_guard = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool starts_container = event == nlohmann::json::parse_event_t::object_start ||
                                  event == nlohmann::json::parse_event_t::array_start;
    // With a limit of 128, depths 0 to 127 pass and the 129th nested container throws.
    if (starts_container && depth >= max_json_depth) throw TooDeep{};
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), depth_guard);
  } catch (const TooDeep&) {
    return make_error("JSON nesting is deeper than " + std::to_string(max_json_depth) + " levels");
  } catch (const nlohmann::json::exception& error) {
    return make_error(without_exception_prefix(error.what()));
  }
}

}  // namespace vlm::net
