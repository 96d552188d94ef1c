// The test build's station move: every address of the build's origin, the host's and the
// page's compiled-in ones, goes to the test's station, and nothing else changes.
#include "startup/testing/moved_origin.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/assets/asset_store.hpp"

namespace vlm::startup {
namespace {

// Each row gives a text, the origin to look for, the one to put in its place and the result. An
// address counts wherever it stands: at the start of the text, inside quotes or in front of a
// path.
TEST(ReplaceOrigin, ReplacesEveryOccurrenceOnce) {
  struct Case {
    std::string text, from, to, expected;
  };
  // An empty old origin matches nothing, so the last row's text comes back as it was.
  const std::vector<Case> cases = {
      {"", "https://h:1", "https://h:2", ""},
      {"no address here", "https://h:1", "https://h:2", "no address here"},
      {"a=https://h:1/x;b=\"https://h:1\"", "https://h:1", "https://h:2",
       "a=https://h:2/x;b=\"https://h:2\""},
      // The new origin holds the old one: each is replaced once, and the loop ends.
      {"https://h:1/a https://h:1/b", "https://h:1", "https://h:12",
       "https://h:12/a https://h:12/b"},
      {"https://h:1/a", "", "https://h:2", "https://h:1/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_origin(c.text, c.from, c.to), c.expected) << c.text;
}

// Makes the brotli form in which the asset table holds its files. The buffer starts at the
// encoder's upper bound for this input and is cut to the real length afterwards.
std::string compress(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  // The encoder reads size as the room in out, then overwrites it with the number of bytes
  // written.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(MoveStationOrigin, MovesTheHostsAndThePagesAddresses) {
  const std::string from = "https://127.0.0.1:47443";
  const std::string to = "https://127.0.0.1:40001";
  // Two of these addresses are on the moved origin and one is on the LAN host, which must come
  // through untouched.
  const std::string script = "const a=\"" + from + "/api/nowplaying/1\",b=\"" + from +
                             "/hls/live.m3u8\",c=\"https://192.168.77.10:10443\";";
  // The image holds the old origin too, so its unchanged bytes below show that the move leaves
  // this asset alone even where the text would match.
  const std::string image = "\x89PNG " + from;
  // The table keeps pointers into these two strings, so they have to outlive its use.
  const std::string packed_script = compress(script), packed_image = compress(image);
  const std::vector<shell::EmbeddedAsset> table = {
      {"/assets/index.js", "text/javascript",
       reinterpret_cast<const unsigned char*>(packed_script.data()), packed_script.size(),
       script.size()},
      {"/assets/logo.png", "image/png", reinterpret_cast<const unsigned char*>(packed_image.data()),
       packed_image.size(), image.size()},
  };

  LaunchSettings launch;
  // The second and fourth addresses do not contain the old origin and are expected to stay as they
  // are.
  launch.station = {from, "https://192.168.77.10", from + "/wp-json/vlm-like/v1/likes",
                    "http://velmora-dev.local/wp-json/vlm-like/v1/likes",
                    from + "/users/soundcloud:users:1/sounds.rss"};
  launch.context.updater.endpoint = from + "/vlm-player/update.json";
  launch.context.web_view.new_window_addresses = {from + "/demo/paypal",
                                                  "https://elsewhere.example/"};
  launch.context.assets = table;

  move_station_origin(launch, from, to);

  EXPECT_EQ(launch.station.station_origin, to);
  EXPECT_EQ(launch.station.station_lan_origin, "https://192.168.77.10");
  EXPECT_EQ(launch.station.like_endpoint, to + "/wp-json/vlm-like/v1/likes");
  EXPECT_EQ(launch.station.dev_like_endpoint, "http://velmora-dev.local/wp-json/vlm-like/v1/likes");
  EXPECT_EQ(launch.station.mix_feed_url, to + "/users/soundcloud:users:1/sounds.rss");
  EXPECT_EQ(launch.context.updater.endpoint, to + "/vlm-player/update.json");
  EXPECT_EQ(launch.context.web_view.new_window_addresses,
            (std::vector<std::string>{to + "/demo/paypal", "https://elsewhere.example/"}));

  // The store is built after the move, from the table as the move left it. Its find() gives
  // unpacked bytes, so they can be compared with plain text.
  const shell::AssetStore store(launch.context.assets);
  ASSERT_EQ(store.size(), 2u);
  const auto moved_script = store.find("/assets/index.js");
  ASSERT_TRUE(moved_script);
  EXPECT_EQ(moved_script->bytes, replace_origin(script, from, to));
  EXPECT_EQ(moved_script->mime_type, "text/javascript");
  const auto kept_image = store.find("/assets/logo.png");
  ASSERT_TRUE(kept_image);
  EXPECT_EQ(kept_image->bytes, image);
}

}  // namespace
}  // namespace vlm::startup
