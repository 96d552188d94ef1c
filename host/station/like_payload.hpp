#pragma once
// One like on the wire between the page, the host and the website.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace vlm::station {

struct WordPressLikePayload {
  std::string app_version;
  std::optional<std::string> art_url;
  std::string artist;
  std::string client_like_id;
  std::string liked_at;
  std::string source;
  std::string title;
  std::string track_id;

  bool operator==(const WordPressLikePayload&) const = default;
};

// The seven string keys are required, "artUrl" may be missing or null, other keys are
// ignored. The error names the offending key, e.g. "missing field `trackId`".
Result<WordPressLikePayload> like_payload_from_json(const nlohmann::json& value);

// Compact JSON with exactly the eight keys in order; "artUrl" is null when absent.
std::string like_payload_body(const WordPressLikePayload& payload);

}  // namespace vlm::station
