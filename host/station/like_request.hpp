#pragma once
// The likes endpoint's wire side: which endpoints may receive the key, the request, the reply.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "station/http_runtime.hpp"
#include "station/like_payload.hpp"
#include "station/station_settings.hpp"

namespace vlm::station {

enum class LikeAction {
  like,    // POST
  unlike,  // DELETE
};

// True only for the website's own like endpoint or the development copy's, exactly.
bool is_accepted_like_endpoint(std::string_view endpoint, const StationSettings& settings);

// Checks the endpoint, then the key (both trimmed), and builds the request. The key goes
// into headers only, and only towards an accepted endpoint; redirects are not followed, so
// it cannot be carried to another address.
Result<HttpRequest> like_request(LikeAction action, std::string_view endpoint,
                                 std::string_view api_key, const WordPressLikePayload& payload,
                                 const StationSettings& settings);

// Null for a status of 200 to 299; otherwise the sentence with the website's reply.
Result<nlohmann::ordered_json> like_reply(LikeAction action, const HttpOutcome& outcome);

}  // namespace vlm::station
