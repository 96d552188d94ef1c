/*
 * Converts a like between JSON and its struct in both directions. Reading checks the keys one at a
 * time and stops at the first failure, so a caller gets either a filled payload or one error.
 * Writing puts out the same keys in the same order, which keeps the two functions a pair: a key
 * added to one belongs in the other.
 */
#include "station/like_payload.hpp"

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"

namespace vlm::station {

Result<WordPressLikePayload> like_payload_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return make_error("invalid type: expected an object");
  WordPressLikePayload payload;
  // Read in wire order so the first bad key in that order is the one reported.
  auto read = [&value](const char* key, std::string& into) -> std::optional<std::string> {
    auto text = json_fields::read_string(value, key);
    // The lambda returns the error text, and nullopt means success, hence `if (auto failed = ...)`
    // below.
    if (!text) return text.error();
    into = std::move(*text);
    return std::nullopt;
  };
  if (auto failed = read("appVersion", payload.app_version)) return make_error(*failed);
  // Unlike the other keys, a missing or null value is accepted here and leaves `art_url` empty.
  auto art_url = json_fields::read_optional_string(value, "artUrl");
  if (!art_url) return make_error(art_url.error());
  payload.art_url = std::move(*art_url);
  if (auto failed = read("artist", payload.artist)) return make_error(*failed);
  if (auto failed = read("clientLikeId", payload.client_like_id)) return make_error(*failed);
  if (auto failed = read("likedAt", payload.liked_at)) return make_error(*failed);
  if (auto failed = read("source", payload.source)) return make_error(*failed);
  if (auto failed = read("title", payload.title)) return make_error(*failed);
  if (auto failed = read("trackId", payload.track_id)) return make_error(*failed);
  return payload;
}

std::string like_payload_body(const WordPressLikePayload& payload) {
  // ordered_json writes keys in insertion order, so the sequence of assignments below is the order
  // on the wire.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["appVersion"] = payload.app_version;
  // An absent URL still writes the key, as null.
  json["artUrl"] = payload.art_url ? nlohmann::ordered_json(*payload.art_url) : nullptr;
  json["artist"] = payload.artist;
  json["clientLikeId"] = payload.client_like_id;
  json["likedAt"] = payload.liked_at;
  json["source"] = payload.source;
  json["title"] = payload.title;
  json["trackId"] = payload.track_id;
  // Texts from the page are valid UTF-8; anything else is replaced rather than thrown over.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vlm::station
