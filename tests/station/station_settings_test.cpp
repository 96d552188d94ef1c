/*
 * Checks how the settings are put together from the build profile, comparing with its constants so
 * that the test holds for whichever profile is built, while the paths are spelled out here and
 * must change together with the code.
 */
#include "station/station_settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "config/build_config.hpp"

namespace vlm::station {
namespace {

TEST(StationSettings, AddressesComeFromTheBuildProfile) {
  const StationSettings settings = settings_from_build_config();
  const std::string website(config::website_origin);
  EXPECT_EQ(settings.station_origin, config::station_origin);
  EXPECT_EQ(settings.station_lan_origin, config::station_lan_origin);
  EXPECT_EQ(settings.like_endpoint, website + "/wp-json/vlm-like/v1/likes");
  EXPECT_EQ(settings.dev_like_endpoint,
            "http://" + std::string(config::dev_like_host) + "/wp-json/vlm-like/v1/likes");
  EXPECT_EQ(settings.mix_feed_url, std::string(config::mix_feed_origin) +
                                       "/users/soundcloud:users:" +
                                       std::string(config::soundcloud_user_id) + "/sounds.rss");
  // This address is not a stored setting but is built from the station origin.
  EXPECT_EQ(now_playing_url(settings), std::string(config::station_origin) + "/api/nowplaying/1");
}

}  // namespace
}  // namespace vlm::station
