/*
 * Checks the two steps from a page's report to menu text. menu_bar_snapshot_from_json turns a JSON
 * object into a typed snapshot or an error naming one member; it checks types but not ranges.
 * menu_bar_labels then makes the snapshot presentable: it trims and shortens texts, fills in
 * defaults, clamps and rounds the volume and picks the nearest preset.
 */
#include "menubar/menu_bar_snapshot.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using vlm::menubar::menu_bar_labels;
using vlm::menubar::menu_bar_snapshot_from_json;
using vlm::menubar::MenuBarSnapshot;

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The unknown member must not cause a refusal, so a page may send more than the menu uses.
TEST(MenuBarSnapshotFromJson, ReadsAllFourMembersAndIgnoresOthers) {
  auto snapshot = menu_bar_snapshot_from_json(json{{"artist", "Ada"},
                                                   {"title", "Tide"},
                                                   {"isPlaying", true},
                                                   {"volume", 0.4},
                                                   {"extra", {1, 2}}});
  ASSERT_TRUE(snapshot) << snapshot.error();
  EXPECT_EQ(snapshot->artist, "Ada");
  EXPECT_EQ(snapshot->title, "Tide");
  EXPECT_TRUE(snapshot->is_playing);
  EXPECT_DOUBLE_EQ(snapshot->volume, 0.4);
}

TEST(MenuBarSnapshotFromJson, AcceptsIntegerVolumes) {
  // The JSON library stores signed, unsigned and floating-point numbers as different types, and
  // all of them must be accepted. 2 and -3 lie outside 0 to 1 but pass unchanged, as limiting the
  // volume is left to the labels.
  for (json volume : {json(1), json(0), json(2u), json(-3)}) {
    SCOPED_TRACE(volume.dump());
    auto snapshot = menu_bar_snapshot_from_json(
        json{{"artist", ""}, {"title", ""}, {"isPlaying", false}, {"volume", volume}});
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_DOUBLE_EQ(snapshot->volume, volume.get<double>());
  }
}

TEST(MenuBarSnapshotFromJson, NamesTheFirstMissingOrMistypedMember) {
  // A valid report. The two helpers below change one member in a copy, so each row built with them
  // has a single fault.
  const json complete{{"artist", "A"}, {"title", "T"}, {"isPlaying", false}, {"volume", 0.5}};
  auto without = [&](const char* key) {
    json copy = complete;
    copy.erase(key);
    return copy;
  };
  auto with = [&](const char* key, json value) {
    json copy = complete;
    copy[key] = std::move(value);
    return copy;
  };
  struct Case {
    json input;
    std::string error;
  };
  // Null counts as a wrong type, not as a missing member, and nothing is converted: neither 1 nor
  // "true" passes for a boolean. An array with the right values in order is refused too, because
  // members are found by name.
  const std::vector<Case> cases = {
      {without("artist"), "missing field `artist`"},
      {without("title"), "missing field `title`"},
      {without("isPlaying"), "missing field `isPlaying`"},
      {without("volume"), "missing field `volume`"},
      {json::object(), "missing field `artist`"},
      {with("artist", nullptr), "invalid type for field `artist`: expected a string"},
      {with("title", 42), "invalid type for field `title`: expected a string"},
      {with("isPlaying", "true"), "invalid type for field `isPlaying`: expected a boolean"},
      {with("isPlaying", 1), "invalid type for field `isPlaying`: expected a boolean"},
      {with("volume", "0.5"), "invalid type for field `volume`: expected a number"},
      {with("volume", true), "invalid type for field `volume`: expected a number"},
      {with("volume", nullptr), "invalid type for field `volume`: expected a number"},
      {json::array({"A", "T", false, 0.5}), "invalid type: expected a snapshot object"},
      {json("snapshot"), "invalid type: expected a snapshot object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.dump());
    auto snapshot = menu_bar_snapshot_from_json(c.input);
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(snapshot.error(), c.error);
  }

  // Record order decides which member is named.
  json two_faults = with("volume", "loud");
  two_faults.erase("title");
  auto snapshot = menu_bar_snapshot_from_json(two_faults);
  ASSERT_FALSE(snapshot);
  EXPECT_EQ(snapshot.error(), "missing field `title`");
}

TEST(MenuBarLabels, EmptyReportShowsTheStationDefaults) {
  // The title is two spaces, so the default must be chosen after trimming. At 72% the nearest
  // preset is 75.
  auto labels = menu_bar_labels({"", "  ", false, 0.72});
  EXPECT_EQ(labels.title_line, "Now Playing: Radio Velmora");
  EXPECT_EQ(labels.artist_line, "Live underground radio");
  EXPECT_EQ(labels.play_stop, "Play");
  EXPECT_EQ(labels.volume_line, "Volume 72%");
  EXPECT_EQ(labels.nearest_preset, 75);
}

TEST(MenuBarLabels, TitleAndArtistAreTrimmedAndShortenedToTheirLimits) {
  struct Case {
    const char* name;
    MenuBarSnapshot snapshot;
    std::string title_line;
    std::string artist_line;
  };
  // 45 characters, one over the artist limit of 44. The 43 kept are the 42 letters and the space,
  // followed by the dots.
  const std::string artist45 = repeat("b", 42) + " cc";  // 43rd character is a space
  // Titles may have 42 characters and artists 44, counted after trimming. The "Now Playing: "
  // prefix is not part of the count, so a 43-character title becomes 41 characters and three dots
  // behind it.
  const std::vector<Case> cases = {
      {"42-character title whole",
       {"A", repeat("t", 42), true, 0.5},
       "Now Playing: " + repeat("t", 42),
       "A"},
      {"43-character title cut to 44 after the prefix",
       {"A", repeat("t", 43), true, 0.5},
       "Now Playing: " + repeat("t", 41) + "...",
       "A"},
      {"44-character artist whole",
       {repeat("b", 44), "T", true, 0.5},
       "Now Playing: T",
       repeat("b", 44)},
      {"45-character artist keeps the space before the dots",
       {artist45, "T", true, 0.5},
       "Now Playing: T",
       repeat("b", 42) + " ..."},
      {"accented 42-character title whole",
       {"Ž", repeat("ü", 42), true, 0.5},
       "Now Playing: " + repeat("ü", 42),
       "Ž"},
      {"white space around both is dropped",
       {" \u00a0Ana\t", "\u3000Song ", true, 0.5},
       "Now Playing: Song",
       "Ana"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto labels = menu_bar_labels(c.snapshot);
    EXPECT_EQ(labels.title_line, c.title_line);
    EXPECT_EQ(labels.artist_line, c.artist_line);
    // Each row reports playback as running, so the entry offers the opposite action.
    EXPECT_EQ(labels.play_stop, "Stop");
  }
}

TEST(MenuBarLabels, VolumeBecomesAPercentAndItsNearestPreset) {
  struct Case {
    double volume;
    std::string line;
    int preset;
  };
  // The volume is clamped to 0 to 1, and halves round up: 0.125 gives 12.5 and shows 13%. The
  // preset follows from the rounded percent, so 13 goes to 25, while 0.12 gives 12 and goes to 0.
  const std::vector<Case> cases = {
      {1.7, "Volume 100%", 100}, {-0.2, "Volume 0%", 0},    {0.125, "Volume 13%", 25},
      {0.12, "Volume 12%", 0},   {0.625, "Volume 63%", 75}, {1.0, "Volume 100%", 100},
      {0.005, "Volume 1%", 0},   {0.375, "Volume 38%", 50}, {0.87, "Volume 87%", 75},
      {0.88, "Volume 88%", 100}, {0.37, "Volume 37%", 25},  {0.0, "Volume 0%", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    auto labels = menu_bar_labels({"A", "T", false, c.volume});
    EXPECT_EQ(labels.volume_line, c.line);
    EXPECT_EQ(labels.nearest_preset, c.preset);
  }
}

TEST(NearestVolumePreset, EveryPercentFallsInItsBand) {
  for (int percent = 0; percent <= 100; ++percent) {
    SCOPED_TRACE(percent);
    // The midpoints between presets are 12.5, 37.5, 62.5 and 87.5, so a whole percent is never
    // equally far from two presets: 12 belongs to 0 and 13 to 25.
    const int expected = percent <= 12   ? 0
                         : percent <= 37 ? 25
                         : percent <= 62 ? 50
                         : percent <= 87 ? 75
                                         : 100;
    EXPECT_EQ(vlm::menubar::nearest_volume_preset(percent), expected);
  }
}

}  // namespace
