#include "station/like_request.hpp"

#include <nlohmann/json.hpp>

#include "core/utf8.hpp"
#include "net/reason_phrase.hpp"

namespace vlm::station {

namespace {

std::string request_failed_prefix(LikeAction action) {
  return action == LikeAction::like ? "WordPress like request failed: "
                                    : "WordPress unlike request failed: ";
}

std::string sync_failed_prefix(LikeAction action) {
  return action == LikeAction::like ? "WordPress like sync failed: "
                                    : "WordPress unlike sync failed: ";
}

// What an HTTP header value may hold: visible characters, spaces, tabs and bytes above
// 0x7F. Line breaks in particular would let the key write headers of its own.
bool is_valid_header_value(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool is_accepted_like_endpoint(std::string_view endpoint, const StationSettings& settings) {
  return endpoint == settings.like_endpoint || endpoint == settings.dev_like_endpoint;
}

Result<HttpRequest> like_request(LikeAction action, std::string_view endpoint,
                                 std::string_view api_key, const WordPressLikePayload& payload,
                                 const StationSettings& settings) {
  const std::string_view url = utf8::trim_white_space(endpoint);
  const std::string_view key = utf8::trim_white_space(api_key);
  if (url.empty() || !is_accepted_like_endpoint(url, settings)) {
    return make_error("Unsupported WordPress likes endpoint.");
  }
  if (key.empty()) return make_error("WordPress likes API key is missing.");
  if (!is_valid_header_value(key)) {
    return make_error(request_failed_prefix(action) +
                      "the API key holds characters that cannot be sent in an HTTP header");
  }

  HttpRequest request;
  request.method = action == LikeAction::like ? "POST" : "DELETE";
  request.url = std::string(url);
  request.headers = {
      "X-VLM-Like-Key: " + std::string(key),
      "Authorization: Bearer " + std::string(key),
      "Content-Type: application/json",
  };
  request.body = like_payload_body(payload);
  request.follow_redirects = false;
  // The key travels in clear to the plain-http development endpoint: never via a proxy.
  request.use_proxy = false;
  request.body_wanted = BodyWanted::on_failure;
  return request;
}

Result<nlohmann::ordered_json> like_reply(LikeAction action, const HttpOutcome& outcome) {
  if (!outcome.responded()) {
    return make_error(request_failed_prefix(action) + outcome.failure.value_or("no response"));
  }
  const long status = *outcome.status;
  if (status >= 200 && status <= 299) return nlohmann::ordered_json(nullptr);
  // A body that could not be read in full counts as empty.
  std::string body = outcome.body_complete() ? utf8::replace_invalid(outcome.body) : std::string();
  return make_error(sync_failed_prefix(action) + net::status_line_text(status) + " " + body);
}

}  // namespace vlm::station
