#pragma once
// The station's addresses as the host uses them: fixed values of the build.
#include <string>

namespace vlm::station {

struct StationSettings {
  std::string station_origin;      // e.g. "https://127.0.0.1:47443"
  std::string station_lan_origin;  // without port; the ":10443" form is derived
  std::string like_endpoint;       // website origin + "/wp-json/vlm-like/v1/likes"
  std::string dev_like_endpoint;   // "http://" + dev like host + "/wp-json/vlm-like/v1/likes"
  std::string mix_feed_url;  // mix feed origin + "/users/soundcloud:users:" + id + "/sounds.rss"
};

StationSettings settings_from_build_config();  // from vlm::config (config/build_config.hpp)

std::string now_playing_url(const StationSettings& settings);

}  // namespace vlm::station
