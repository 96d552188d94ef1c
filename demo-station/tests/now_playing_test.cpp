/*
 * Checks the three documents the demo station builds, now playing, schedule and mix feed, by
 * calling their functions directly, with no server running. The two that depend on time are given
 * a fixed time point, so the results don't vary with the real clock. The tests share only the two
 * origin constants, which show up again in the artwork and feed links.
 */
#include "now_playing.hpp"

#include <chrono>
#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mix_feed.hpp"
#include "schedule.hpp"

namespace vlm::demo {
namespace {

using std::chrono::system_clock;

const std::string kLan = "https://192.168.77.10";
const std::string kOwn = "https://127.0.0.1:47443";

// The cast goes to the clock's own tick rather than to whole seconds, so 29.9 stays just short of
// the 30-second boundary.
system_clock::time_point at_seconds(double seconds) {
  return system_clock::time_point(
      std::chrono::duration_cast<system_clock::duration>(std::chrono::duration<double>(seconds)));
}

TEST(NowPlaying, RotatesOneTrackPerPeriodAndAnnouncesTheNext) {
  const auto tracks = demo_tracks(kLan, kOwn);
  ASSERT_EQ(tracks.size(), 8u);
  struct Case {
    double now;
    std::size_t on_air;
    std::size_t next;
    int elapsed;
  };
  // With 30-second periods and eight tracks, 222 s is period 7 with 12 s elapsed, and the next
  // track wraps to 0. At -1.0 the division must round down: period -1 maps to track 7 with 29 s
  // elapsed.
  const Case cases[] = {
      {0.0, 0, 1, 0},      {29.9, 0, 1, 29}, {30.0, 1, 2, 0}, {7 * 30 + 12.0, 7, 0, 12},
      {8 * 30.0, 0, 1, 0}, {-1.0, 7, 0, 29},  // before the epoch (a clock moved far back)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const auto document = now_playing_document(tracks, at_seconds(c.now), 30);
    EXPECT_EQ(document["now_playing"]["song"]["id"], tracks[c.on_air].id);
    EXPECT_EQ(document["playing_next"]["song"]["id"], tracks[c.next].id);
    EXPECT_EQ(document["now_playing"]["elapsed"], c.elapsed);
    EXPECT_EQ(document["now_playing"]["duration"], 30);
    EXPECT_EQ(document["playing_next"]["elapsed"], 0);
  }
}

TEST(NowPlaying, TracksCoverTheCasesThePlayerMustShow) {
  const auto tracks = demo_tracks(kLan, kOwn);
  std::set<std::string> ids;
  bool long_title = false, long_artist = false, non_ascii = false;
  bool lan_with_port = false, lan_without_port = false, own = false;
  for (const auto& t : tracks) {
    ids.insert(t.id);
    // size() counts bytes, so a non-ASCII character adds more than one to these lengths.
    long_title |= t.title.size() > 52;
    long_artist |= t.artist.size() > 42;
    // The loop variable is unsigned because a plain char may be signed, and would then never reach
    // 0x80.
    for (unsigned char c : t.title) non_ascii |= c >= 0x80;
    lan_with_port |= t.art.rfind(kLan + ":10443/art/", 0) == 0;
    lan_without_port |= t.art.rfind(kLan + "/art/", 0) == 0;
    own |= t.art.rfind(kOwn + "/art/", 0) == 0;
  }
  EXPECT_EQ(ids.size(), tracks.size());
  EXPECT_TRUE(long_title);
  EXPECT_TRUE(long_artist);
  EXPECT_TRUE(non_ascii);
  EXPECT_TRUE(lan_with_port);
  EXPECT_TRUE(lan_without_port);
  EXPECT_TRUE(own);
}

TEST(Schedule, SixProgrammesAroundNowWithOneOnAir) {
  const auto now = system_clock::from_time_t(1783711200);  // 2026-07-10 19:20:00 UTC
  const auto list = schedule_document(now);
  ASSERT_EQ(list.size(), 6u);
  int on_air = 0;
  for (const auto& entry : list) on_air += entry["is_now"].get<bool>() ? 1 : 0;
  EXPECT_EQ(on_air, 1);
  // 19:20 UTC is 20:20 at +01:00, which lies inside the 20:00 to 21:00 programme.
  EXPECT_EQ(list[0]["start"], "2026-07-10T20:00:00+01:00");
  EXPECT_EQ(list[0]["end"], "2026-07-10T21:00:00+01:00");
  EXPECT_TRUE(list[0]["is_now"].get<bool>());
}

TEST(MixFeed, EscapesTextAndKeepsTheOddItems) {
  EXPECT_EQ(xml_escape(R"(a&b<c>"d"'e')"), "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;");
  const std::string rss = mix_feed_rss(kOwn);
  EXPECT_NE(rss.find("Drums &amp; Dust &lt;Dub&gt;"), std::string::npos);
  EXPECT_EQ(rss.find("Drums & Dust"), std::string::npos);
  EXPECT_NE(rss.find("<pubDate>sometime last autumn</pubDate>"), std::string::npos);
  std::size_t items = 0, guids = 0, links = 0, enclosures = 0;
  for (auto at = rss.find("<item>"); at != std::string::npos; at = rss.find("<item>", at + 1))
    ++items;
  for (auto at = rss.find("<guid"); at != std::string::npos; at = rss.find("<guid", at + 1))
    ++guids;
  // The leading spaces belong to the pattern, so a link with a smaller indent is not counted.
  for (auto at = rss.find("    <link>"); at != std::string::npos;
       at = rss.find("    <link>", at + 1))
    ++links;
  for (auto at = rss.find("<enclosure"); at != std::string::npos;
       at = rss.find("<enclosure", at + 1))
    ++enclosures;
  EXPECT_EQ(items, 18u);
  // Of 18 items, 17 carry each element; the counts alone don't say whether one item lacks all
  // three.
  EXPECT_EQ(guids, items - 1);
  EXPECT_EQ(links, items - 1);
  EXPECT_EQ(enclosures, items - 1);
}

}  // namespace
}  // namespace vlm::demo
