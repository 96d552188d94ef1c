#include "station/now_playing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vlm::station {
namespace {

StationSettings test_settings() {
  StationSettings settings;
  settings.station_origin = "https://radio.example";
  settings.station_lan_origin = "https://192.168.77.10";
  return settings;
}

Track track(std::string id, std::string artist, std::string title,
            std::optional<std::string> art_url = {}, std::optional<std::uint64_t> duration = {},
            std::optional<std::uint64_t> elapsed = {}) {
  return Track{std::move(id),      std::move(artist), std::move(title),
               std::move(art_url), duration,          elapsed};
}

struct BlockCase {
  const char* name;
  const char* block;  // JSON text of the block
  std::optional<Track> expected;
};

class MapSongBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MapSongBlock, MapsOrRejectsTheBlock) {
  const BlockCase& c = GetParam();
  const auto block = nlohmann::json::parse(c.block);
  EXPECT_EQ(map_song_block(&block, test_settings()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MapSongBlock,
    ::testing::Values(
        BlockCase{
            "complete",
            R"({"song":{"id":"s1","artist":"Ana","title":"Tide","art":"https://cdn.example/a.jpg"},
                      "duration":215,"elapsed":12})",
            track("s1", "Ana", "Tide", "https://cdn.example/a.jpg", 215, 12)},
        BlockCase{"empty_title_uses_text",
                  R"({"song":{"id":"s1","artist":"Ana","title":"","text":"Ana - Tide"}})",
                  track("s1", "Ana", "Ana - Tide")},
        BlockCase{"text_only", R"({"song":{"text":"Station ident"}})",
                  track("Radio Velmora-Station ident", "Radio Velmora", "Station ident")},
        BlockCase{"no_title_no_text", R"({"song":{"id":"s1","artist":"Ana"},"duration":215})",
                  std::nullopt},
        BlockCase{"title_and_text_empty", R"({"song":{"artist":"Ana","title":"","text":""}})",
                  std::nullopt},
        BlockCase{"title_not_a_string", R"({"song":{"artist":"Ana","title":7}})", std::nullopt},
        BlockCase{"empty_artist_no_id", R"({"song":{"artist":"","title":"Tide"}})",
                  track("Radio Velmora-Tide", "Radio Velmora", "Tide")},
        BlockCase{"numeric_id_counts_as_none",
                  R"({"song":{"id":42,"artist":"Ana","title":"Tide"}})",
                  track("Ana-Tide", "Ana", "Tide")},
        BlockCase{"empty_id_counts_as_none", R"({"song":{"id":"","artist":"Ana","title":"Tide"}})",
                  track("Ana-Tide", "Ana", "Tide")},
        BlockCase{"texts_are_not_trimmed", R"({"song":{"artist":" Ana ","title":" Tide "}})",
                  track(" Ana - Tide ", " Ana ", " Tide ")},
        BlockCase{"fraction_duration", R"({"song":{"id":"s","title":"T"},"duration":215.5})",
                  track("s", "Radio Velmora", "T")},
        BlockCase{"negative_duration",
                  R"({"song":{"id":"s","title":"T"},"duration":-1,"elapsed":-5})",
                  track("s", "Radio Velmora", "T")},
        BlockCase{"numeric_string_duration", R"({"song":{"id":"s","title":"T"},"duration":"215"})",
                  track("s", "Radio Velmora", "T")},
        BlockCase{"duration_inside_song_ignored",
                  R"({"song":{"id":"s","title":"T","duration":215,"elapsed":3}})",
                  track("s", "Radio Velmora", "T")},
        BlockCase{"largest_whole_number",
                  R"({"song":{"id":"s","title":"T"},"duration":18446744073709551615,"elapsed":0})",
                  track("s", "Radio Velmora", "T", std::nullopt, 18446744073709551615ull, 0)},
        BlockCase{"no_song", R"({"duration":215})", std::nullopt},
        BlockCase{"song_not_an_object", R"({"song":"Tide"})", std::nullopt},
        BlockCase{"block_not_an_object", R"("now")", std::nullopt},
        BlockCase{"block_null", "null", std::nullopt},
        BlockCase{"empty_art_is_absent", R"({"song":{"id":"s","title":"T","art":""}})",
                  track("s", "Radio Velmora", "T")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapSongBlock, AbsentBlockYieldsNothing) {
  EXPECT_EQ(map_song_block(nullptr, test_settings()), std::nullopt);
}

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

TEST(ArtworkRewrite, AppliesToTheMappedTrack) {
  const auto block = nlohmann::json::parse(
      R"({"song":{"id":"s","title":"T","art":"https://192.168.77.10:10443/a.jpg"}})");
  auto mapped = map_song_block(&block, test_settings());
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->art_url, "https://radio.example/a.jpg");
}

TEST(NowPlayingDocument, UnusableBlocksFallBackOneByOne) {
  const StationSettings settings = test_settings();
  struct Case {
    const char* document;
    Track track;
    Track next;
  } cases[] = {
      {R"({"now_playing":{"song":{"id":"a","title":"A"}},"playing_next":null})",
       track("a", "Radio Velmora", "A"), fallback_next_track()},
      {R"({"now_playing":{"song":{"artist":"x"}},"playing_next":{"song":{"id":"b","title":"B"}}})",
       fallback_track(), track("b", "Radio Velmora", "B")},
      {R"({})", fallback_track(), fallback_next_track()},
      {R"([{"now_playing":{"song":{"id":"a","title":"A"}}}])", fallback_track(),
       fallback_next_track()},
      {"42", fallback_track(), fallback_next_track()},
      {"null", fallback_track(), fallback_next_track()},
  };
  for (const Case& c : cases) {
    const auto state = now_playing_state_from_document(nlohmann::json::parse(c.document), settings);
    EXPECT_EQ(state.track, c.track) << c.document;
    EXPECT_EQ(state.next_track, c.next) << c.document;
  }
}

TEST(NowPlayingJson, WritesSixKeysInOrderWithNulls) {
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
  for (std::size_t depth : {std::size_t{129}, std::size_t{100'000}}) {
    std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    std::string objects;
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
  std::string song =
      R"({"id":"s","title":"T","extra":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
  auto state =
      now_playing_state_from_body(R"({"now_playing":{"song":)" + song + "}}", test_settings());
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->track.id, "s");
}

}  // namespace
}  // namespace vlm::station
