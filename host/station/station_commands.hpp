#pragma once
// The page's four network commands. Each starts one request on the HTTP runtime and returns
// at once; the reply follows when the request ends.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "station/http_runtime.hpp"
#include "station/like_payload.hpp"
#include "station/station_settings.hpp"

namespace vlm::station {

using Reply =
    std::function<void(vlm::Result<nlohmann::ordered_json>)>;  // called once, on any thread

// NowPlayingState: {"track": Track, "nextTrack": Track}.
void fetch_now_playing(HttpRuntime& http, const StationSettings& settings, Reply reply);

// The feed document as one JSON string.
void fetch_saturday_mix_feed(HttpRuntime& http, const StationSettings& settings, Reply reply);

// POST and DELETE of one like; null on success. A bad endpoint or key is answered at once,
// before any network use.
void sync_wordpress_like(HttpRuntime& http, const StationSettings& settings, std::string endpoint,
                         std::string api_key, WordPressLikePayload favorite, Reply reply);
void delete_wordpress_like(HttpRuntime& http, const StationSettings& settings, std::string endpoint,
                           std::string api_key, WordPressLikePayload favorite, Reply reply);

}  // namespace vlm::station
