#pragma once
// Turns the outcome of a now-playing or mix feed request into the command's reply.
#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "station/http_runtime.hpp"
#include "station/station_settings.hpp"

namespace vlm::station {

// The NowPlayingState object, or "Now playing request failed: ..." / "... payload is invalid: ...".
Result<nlohmann::ordered_json> now_playing_reply(const HttpOutcome& outcome,
                                                 const StationSettings& settings);

// The feed text as a JSON string, invalid UTF-8 replaced; or "Saturday Mix ..." sentences.
Result<nlohmann::ordered_json> mix_feed_reply(const HttpOutcome& outcome);

}  // namespace vlm::station
