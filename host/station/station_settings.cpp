/*
 * Assembles the station's addresses from build constants by plain concatenation, with no check or
 * normalization of the parts.
 */
#include "station/station_settings.hpp"

#include "config/build_config.hpp"

namespace vlm::station {

namespace {
constexpr std::string_view likes_path = "/wp-json/vlm-like/v1/likes";
}

StationSettings settings_from_build_config() {
  StationSettings settings;
  settings.station_origin = config::station_origin;
  settings.station_lan_origin = config::station_lan_origin;
  settings.like_endpoint = std::string(config::website_origin) + std::string(likes_path);
  settings.dev_like_endpoint =
      "http://" + std::string(config::dev_like_host) + std::string(likes_path);
  settings.mix_feed_url = std::string(config::mix_feed_origin) +
                          "/users/soundcloud:users:" + std::string(config::soundcloud_user_id) +
                          "/sounds.rss";
  return settings;
}

std::string now_playing_url(const StationSettings& settings) {
  // The path brings its own leading slash, so the origin must not end in one; otherwise the
  // address would contain "//api". The same holds for the origins joined above.
  return settings.station_origin + "/api/nowplaying/1";
}

}  // namespace vlm::station
