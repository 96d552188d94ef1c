/*
 * Checks how the station's now-playing JSON becomes the current and next track, from single song
 * blocks through whole documents to raw reply bodies. Mapping a block also rewrites its artwork
 * address, and blocks that cannot be used give way to fixed fallback tracks. Many cases come from
 * a JSON file read at run time. The body tests cover what must be refused before mapping: text
 * that is not JSON and nesting that is too deep.
 */
#include "station/now_playing.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>

namespace vlm::station {
namespace {

// The LAN origin has no port here; the artwork cases add ports to it.
StationSettings test_settings() {
  StationSettings settings;
  settings.station_origin = "https://radio.example";
  settings.station_lan_origin = "https://192.168.77.10";
  return settings;
}

// Lets a case name only the fields it needs; the optional ones left out stay absent, which is not
// the same as zero.
Track track(std::string id, std::string artist, std::string title,
            std::optional<std::string> art_url = {}, std::optional<std::uint64_t> duration = {},
            std::optional<std::uint64_t> elapsed = {}) {
  return Track{std::move(id),      std::move(artist), std::move(title),
               std::move(art_url), duration,          elapsed};
}

// The mapping cases shared with the page's tests, so the two mappings cannot drift apart.
nlohmann::json shared_cases(const char* list) {
  // The path is a macro supplied by the build. If the file cannot be read, parse() throws, so the
  // test fails instead of passing with no cases.
  std::ifstream file(VLM_NOW_PLAYING_CASES);
  return nlohmann::json::parse(file).at(list);
}

// A track as the case file writes it: absent optionals are left out, null is no track.
std::optional<Track> expected_track(const nlohmann::json& json) {
  if (json.is_null()) return std::nullopt;
  // The three texts are required: at() throws when a case lacks one, which shows up a mistake in
  // the case file.
  Track expected{json.at("id"), json.at("artist"), json.at("title"), {}, {}, {}};
  if (json.contains("artUrl")) expected.art_url = json["artUrl"].get<std::string>();
  if (json.contains("duration")) expected.duration = json["duration"].get<std::uint64_t>();
  if (json.contains("elapsed")) expected.elapsed = json["elapsed"].get<std::uint64_t>();
  return expected;
}

TEST(MapSongBlock, MapsOrRejectsEachSharedCase) {
  const nlohmann::json cases = shared_cases("blocks");
  // An empty list would let the loop pass without checking anything.
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const nlohmann::json& block = c.at("block");
    EXPECT_EQ(map_song_block(&block, test_settings()), expected_track(c.at("track")))
        << c.at("name");
  }
}

// 18446744073709551615 is the largest 64-bit unsigned value; a signed integer or a double on the
// way could not hold it exactly. The block also has no artist, which gives the station's name, and
// its elapsed time of 0 is kept as a value.
TEST(MapSongBlock, KeepsTheLargestWholeNumber) {
  const auto block = nlohmann::json::parse(
      R"({"song":{"id":"s","title":"T"},"duration":18446744073709551615,"elapsed":0})");
  EXPECT_EQ(map_song_block(&block, test_settings()),
            track("s", "Radio Velmora", "T", std::nullopt, 18446744073709551615ull, 0));
}

TEST(MapSongBlock, AbsentBlockYieldsNothing) {
  EXPECT_EQ(map_song_block(nullptr, test_settings()), std::nullopt);
}

// Port 10443 disappears along with the LAN address, while another port is kept: 8443 stays behind
// the new host. The port must match in full, so 104430 is treated as another port and not as 10443
// followed by a 0. The scheme belongs to the match, so the http address is left alone.
TEST(ArtworkRewrite, MovesPrivateAddressesToTheStationOrigin) {
  const StationSettings settings = test_settings();
  struct Case {
    const char* url;
    const char* expected;
  } cases[] = {
      {"https://192.168.77.10:10443/art/1.jpg", "https://radio.example/art/1.jpg"},
      {"https://192.168.77.10/art/1.jpg", "https://radio.example/art/1.jpg"},
      {"https://192.168.77.10", "https://radio.example"},
      {"https://192.168.77.10:8443/art/1.jpg", "https://radio.example:8443/art/1.jpg"},
      {"https://cdn.example/art/1.jpg", "https://cdn.example/art/1.jpg"},
      {"http://192.168.77.10/art/1.jpg", "http://192.168.77.10/art/1.jpg"},
      // Every occurrence, in a query too.
      {"https://192.168.77.10/r?u=https://192.168.77.10:10443/a",
       "https://radio.example/r?u=https://radio.example/a"},
      // Another machine whose address merely starts with the LAN address stays where it is.
      {"https://192.168.77.100/art/1.jpg", "https://192.168.77.100/art/1.jpg"},
      {"https://192.168.77.10.example/a.jpg", "https://192.168.77.10.example/a.jpg"},
      {"https://192.168.77.10:104430/a.jpg", "https://radio.example:104430/a.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewrite_artwork_url(c.url, settings), c.expected) << c.url;
}

// Checks that map_song_block itself calls for the rewrite, so users of a track never see the LAN
// address.
TEST(ArtworkRewrite, AppliesToTheMappedTrack) {
  const auto block = nlohmann::json::parse(
      R"({"song":{"id":"s","title":"T","art":"https://192.168.77.10:10443/a.jpg"}})");
  auto mapped = map_song_block(&block, test_settings());
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->art_url, "https://radio.example/a.jpg");
}

// The two tracks are judged separately: one unusable block brings in its own fallback and leaves
// the other track as mapped.
TEST(NowPlayingDocument, UnusableBlocksFallBackOneByOne) {
  const nlohmann::json cases = shared_cases("documents");
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const auto state = now_playing_state_from_document(c.at("document"), test_settings());
    EXPECT_EQ(state.track, expected_track(c.at("track"))) << c.at("name");
    EXPECT_EQ(state.next_track, expected_track(c.at("nextTrack"))) << c.at("name");
  }
}

TEST(NowPlayingJson, WritesSixKeysInOrderWithNulls) {
  // The second track has a duration but no elapsed time, so one object shows both a number and a
  // null. Absent values are written as null, not left out.
  NowPlayingState state{fallback_track(),
                        track("b", "Ana", "B", "https://radio.example/b.jpg", 200)};
  EXPECT_EQ(now_playing_state_to_json(state).dump(),
            R"({"track":{"id":"vlm-live","artist":"Radio Velmora","title":"Velmora Live",)"
            R"("artUrl":null,"duration":null,"elapsed":null},)"
            R"("nextTrack":{"id":"b","artist":"Ana","title":"B",)"
            R"("artUrl":"https://radio.example/b.jpg","duration":200,"elapsed":null}})");
  EXPECT_EQ(track_to_json(fallback_next_track()).dump(),
            R"({"id":"vlm-next","artist":"VLM","title":"Underground selection",)"
            R"("artUrl":null,"duration":null,"elapsed":null})");
}

// The bodies are an HTML page, nothing at all, JSON cut off in the middle and bytes that are not
// UTF-8. The error must say something, but without the JSON library's own prefix.
TEST(NowPlayingBody, RefusesWhatIsNotJson) {
  for (const char* body : {"<!doctype html><html><body>Maintenance</body></html>", "",
                           R"({"now_playing":{"song":)", "\xff\xfe"}) {
    auto state = now_playing_state_from_body(body, test_settings());
    ASSERT_FALSE(state) << body;
    EXPECT_FALSE(state.error().empty());
    EXPECT_EQ(state.error().find("[json.exception"), std::string::npos) << state.error();
  }
}

TEST(NowPlayingBody, SurvivesHostileNesting) {
  // 129 is the first depth over the limit; 100,000 could exhaust the stack of code that calls
  // itself once per level.
  for (std::size_t depth : {std::size_t{129}, std::size_t{100'000}}) {
    std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    std::string objects;
    // Opens one object per level, puts a 1 in the innermost and closes them all, so objects are
    // counted as well as arrays.
    for (std::size_t i = 0; i < depth; ++i) objects += R"({"now_playing":)";
    objects += "1" + std::string(depth, '}');
    for (const std::string& body : {arrays, objects}) {
      auto state = now_playing_state_from_body(body, test_settings());
      ASSERT_FALSE(state) << depth;
      EXPECT_EQ(state.error(), "JSON nesting is deeper than 128 levels");
    }
  }
}

TEST(NowPlayingBody, AcceptsNestingUpToTheLimit) {
  // Three levels for the document, its block and the song; the rest inside the song.
  const std::size_t inner = 128 - 3;
  // The 125 arrays and the three levels around them make exactly 128, the deepest body accepted;
  // together with the 129 above this fixes the limit from both sides.
  std::string song =
      R"({"id":"s","title":"T","extra":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
  auto state =
      now_playing_state_from_body(R"({"now_playing":{"song":)" + song + "}}", test_settings());
  ASSERT_TRUE(state) << state.error();
  // The unknown "extra" key does not stop the song from being mapped.
  EXPECT_EQ(state->track.id, "s");
}

}  // namespace
}  // namespace vlm::station
