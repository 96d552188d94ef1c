#include "live_playlist.hpp"

#include "media_library.hpp"

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vlm::demo {
namespace {

using std::chrono::system_clock;

// `seconds` after the stream's epoch.
system_clock::time_point at_seconds(double seconds) {
  return kLiveStreamEpoch +
         std::chrono::duration_cast<system_clock::duration>(std::chrono::duration<double>(seconds));
}

// The playlist's lines from the first segment on, tags and URIs.
std::vector<std::string> body_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool in_body = false;
  while (std::getline(in, line)) {
    if (line.rfind("#EXTINF", 0) == 0 || line == "#EXT-X-DISCONTINUITY") in_body = true;
    if (in_body && line.rfind("#EXTINF", 0) != 0) lines.push_back(line);
  }
  return lines;
}

std::string header_value(const std::string& text, const std::string& tag) {
  const auto at = text.find(tag + ":");
  if (at == std::string::npos) return "";
  const auto start = at + tag.size() + 1;
  return text.substr(start, text.find('\n', start) - start);
}

const std::vector<double> kLoop(30, 2.0);  // a 60 s loop of 2 s segments

TEST(LiveWindow, ListsTheLatestFinishedSegmentsOfAWindow) {
  struct Case {
    double now;
    std::int64_t first;
    std::int64_t last;
  };
  const Case cases[] = {
      {1000.0, 494, 499},  // segment 500 is still being made
      {1001.9, 494, 499},
      {1002.0, 495, 500},  // one more segment each 2 s
      {6.5, 0, 2},         // near the epoch the window is short, never negative
      {1.0, 0, -1},
      {-5000.0, 0, -1},  // a clock before the stream's epoch: nothing published yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const LiveWindow window = live_window(at_seconds(c.now), kLoop, 6);
    EXPECT_EQ(window.media_sequence, c.first);
    const std::int64_t expected_count = c.last - c.first + 1;
    ASSERT_EQ(static_cast<std::int64_t>(window.segments.size()), expected_count);
    if (expected_count > 0) {
      EXPECT_EQ(window.segments.front(), c.first);
      EXPECT_EQ(window.segments.back(), c.last);
    }
  }
}

TEST(LivePlaylist, MarksEachLoopWrapAsADiscontinuity) {
  // Segments 58..63 at t = 128: loop 30 wraps at 60, the third loop's start.
  const LiveWindow window = live_window(at_seconds(128.5), kLoop, 6);
  const std::string text = live_playlist_text(window, kLoop);
  EXPECT_EQ(header_value(text, "#EXT-X-MEDIA-SEQUENCE"), "58");
  EXPECT_EQ(header_value(text, "#EXT-X-DISCONTINUITY-SEQUENCE"), "1");
  EXPECT_EQ(header_value(text, "#EXT-X-TARGETDURATION"), "2");
  const std::vector<std::string> expected = {"seg-58.ts", "seg-59.ts", "#EXT-X-DISCONTINUITY",
                                             "seg-60.ts", "seg-61.ts", "seg-62.ts",
                                             "seg-63.ts"};
  EXPECT_EQ(body_lines(text), expected);
}

TEST(LivePlaylist, CountsAWrapThatLeftTheWindowInTheDiscontinuitySequence) {
  struct Case {
    double now;
    const char* media_sequence;
    const char* discontinuity_sequence;
    bool has_tag;
  };
  const Case cases[] = {
      {120.0, "54", "1", false},  // 54..59: the wrap at 60 is not published yet
      {122.0, "55", "1", true},   // 55..60: wrap listed before seg-60
      {132.0, "60", "2", false},  // 60 first: its wrap is counted, not tagged
      {134.0, "61", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const std::string text = live_playlist_text(live_window(at_seconds(c.now), kLoop, 6), kLoop);
    EXPECT_EQ(header_value(text, "#EXT-X-MEDIA-SEQUENCE"), c.media_sequence);
    EXPECT_EQ(header_value(text, "#EXT-X-DISCONTINUITY-SEQUENCE"), c.discontinuity_sequence);
    EXPECT_EQ(text.find("#EXT-X-DISCONTINUITY\n") != std::string::npos, c.has_tag);
  }
}

TEST(LivePlaylist, MarksTheLoopsOwnBreaksAndCountsThem) {
  // A 60 s loop whose second half is encoded anew at segment 15: two discontinuities a loop.
  const std::vector<std::size_t> breaks = {15};
  struct Case {
    double now;
    const char* media_sequence;
    const char* discontinuity_sequence;
    std::vector<std::string> tagged_before;
  };
  const Case cases[] = {
      {32.0, "10", "0", {"seg-15.ts"}},  // 10..15: the break listed
      {42.0, "15", "1", {}},             // 15 first: counted, not tagged
      {62.0, "25", "1", {"seg-30.ts"}},  // the wrap as before
      {92.0, "40", "2", {"seg-45.ts"}},  // the second loop's break: wrap 30 and break 15 behind
      {122.0, "55", "3", {"seg-60.ts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const std::string text =
        live_playlist_text(live_window(at_seconds(c.now), kLoop, 6, breaks), kLoop);
    EXPECT_EQ(header_value(text, "#EXT-X-MEDIA-SEQUENCE"), c.media_sequence);
    EXPECT_EQ(header_value(text, "#EXT-X-DISCONTINUITY-SEQUENCE"), c.discontinuity_sequence);
    std::vector<std::string> tagged;
    const std::vector<std::string> lines = body_lines(text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] == "#EXT-X-DISCONTINUITY") tagged.push_back(lines[i + 1]);
    }
    EXPECT_EQ(tagged, c.tagged_before);
  }
}

TEST(VodPlaylist, ReadsDurationsNamesAndDiscontinuities) {
  const std::string index =
      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\na.ts\n#EXT-X-DISCONTINUITY\r\n"
      "#EXTINF:1.5,\r\nb.ts\r\n#EXTINF:2.0,\nc.ts\n#EXT-X-ENDLIST\n";
  auto entries = parse_vod_playlist(index);
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[1].uri, "b.ts");
  EXPECT_EQ((*entries)[1].duration_seconds, 1.5);
  EXPECT_FALSE((*entries)[0].discontinuity);
  EXPECT_TRUE((*entries)[1].discontinuity);
  EXPECT_FALSE((*entries)[2].discontinuity);
}

TEST(LivePlaylist, UsesEachLoopSegmentsOwnDuration) {
  std::vector<double> loop = {2.020133, 1.996922, 1.996911};
  const std::string text = live_playlist_text(live_window(at_seconds(20.0), loop), loop);
  // Segments 4..9 play loop segments 1, 2, 0, 1, 2, 0.
  EXPECT_NE(text.find("#EXTINF:1.996922,\nseg-4.ts\n"), std::string::npos);
  EXPECT_NE(text.find("#EXTINF:2.020133,\nseg-6.ts\n"), std::string::npos);
}

TEST(LiveWindow, FollowsUnevenSegmentsWithoutDrift) {
  // A 4.5 s loop: segment 0 is [0, 2.02), 1 is [2.02, 4.0), 2 is [4.0, 4.5).
  const std::vector<double> loop = {2.02, 1.98, 0.5};
  struct Case {
    double now;
    std::int64_t last;
  };
  const Case cases[] = {
      {45.0 + 2.019, 29},  // loop 10 starts at 45 s: segment 30 plays, 29 is the newest
      {45.0 + 2.02, 30},        {45.0 + 4.49, 31},
      {45.0 + 4.5, 32},          // loop 11 starts: segment 33 plays
      {4.5e8 + 0.1, 299999999},  // far from the epoch the loop count stays exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const LiveWindow window = live_window(at_seconds(c.now), loop);
    ASSERT_FALSE(window.segments.empty());
    EXPECT_EQ(window.segments.back(), c.last);
  }
}

}  // namespace
}  // namespace vlm::demo
