// Reading the release feed and choosing this build's download.
#include <gtest/gtest.h>

#include "update/release_feed.hpp"

namespace vlm::update {
namespace {

// Order is preference: the tests below expect the "-app" entry to win when a feed has both. The
// error for a build without a download lists the keys in this same order, so swapping them also
// changes that text.
const std::vector<std::string> keys = {"linux-x86_64-app", "linux-x86_64"};

// The top-level url has no signature beside it and `extra` is not a known member. Neither may fail
// the parse once `platforms` is present.
TEST(ReleaseFeed, ReadsAFullFeed) {
  const auto feed = parse_release_feed(R"({
    "version": "v0.1.5", "notes": "Faster start.", "pub_date": "2026-12-01T10:00:00+01:00",
    "platforms": {
      "linux-x86_64": {"url": "https://example.org/b.tar.gz", "signature": "B"},
      "linux-x86_64-app": {"url": "https://example.org/a.tar.gz", "signature": "A"}
    },
    "url": "https://example.org/ignored.tar.gz", "extra": [1, 2, 3]})");
  ASSERT_TRUE(feed.ok()) << feed.error();
  EXPECT_EQ(feed->version.to_string(), "0.1.5");
  EXPECT_EQ(feed->notes, "Faster start.");
  EXPECT_EQ(feed->pub_date, "2026-12-01T10:00:00+01:00");
  // Both keys present: the "-app" key wins; the top-level url is ignored.
  const auto chosen = select_download(*feed, keys);
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(chosen->url, "https://example.org/a.tar.gz");
  EXPECT_EQ(chosen->signature, "A");
}

// Covers which part of the feed decides. Without `platforms` the top-level url serves this build;
// once `platforms` exists, even empty, it alone counts, so the last row has no download despite
// its top-level url.
TEST(ReleaseFeed, SelectionTable) {
  struct Case {
    const char* feed;
    const char* url;  // nullptr: no download for this build
  } cases[] = {
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://e/b","signature":"s"}}})",
       "https://e/b"},
      {R"({"version":"1.0.0","url":"https://e/single","signature":"s"})", "https://e/single"},
      {R"({"version":"1.0.0","platforms":{"darwin-aarch64":{"url":"https://e/m","signature":"s"}}})",
       nullptr},
      {R"({"version":"1.0.0","platforms":{},"url":"https://e/top","signature":"s"})", nullptr},
  };
  for (const auto& c : cases) {
    const auto feed = parse_release_feed(c.feed);
    // A feed without this build still parses: the missing entry is select_download's error, not
    // the parser's.
    ASSERT_TRUE(feed.ok()) << c.feed << ": " << feed.error();
    const auto chosen = select_download(*feed, keys);
    if (c.url) {
      ASSERT_TRUE(chosen.ok()) << c.feed;
      EXPECT_EQ(chosen->url, c.url);
    } else {
      ASSERT_FALSE(chosen.ok()) << c.feed;
      EXPECT_EQ(chosen.error(),
                "The release feed has no download for this platform (linux-x86_64-app, "
                "linux-x86_64)");
    }
  }
}

TEST(ReleaseFeed, NameStandsInForVersion) {
  const auto feed = parse_release_feed(R"({"name":"v2.0.0","url":"https://e/x","signature":"s"})");
  ASSERT_TRUE(feed.ok());
  EXPECT_EQ(feed->version.to_string(), "2.0.0");
}

// The expected text is only a prefix, so the first row leaves the detail after the colon open. The
// nesting row is one level past the limit of 128. The last row is one byte too long and holds only
// spaces, so getting the size error rather than a syntax error shows that size is checked first.
TEST(ReleaseFeed, InvalidFeedsTable) {
  struct Case {
    std::string feed;
    std::string error;
  } cases[] = {
      {"not json", "Invalid release feed: "},
      {"[]", "Invalid release feed: not a JSON object"},
      {R"({"url":"https://e/x","signature":"s"})", "Invalid release feed: no `version`"},
      {R"({"version":"0.1","url":"https://e/x","signature":"s"})",
       "Invalid release feed: Invalid version: 0.1"},
      {R"({"version":5,"url":"https://e/x","signature":"s"})",
       "Invalid release feed: `version` is not text"},
      {R"({"version":"1.0.0","url":"https://e/x"})",
       "Invalid release feed: the feed has no `signature`"},
      {R"({"version":"1.0.0","signature":"s"})", "Invalid release feed: the feed has no `url`"},
      {R"({"version":"1.0.0","url":"/relative","signature":"s"})",
       "Invalid release feed: the feed `url` is not an absolute URL"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://e/x"}}})",
       "Invalid release feed: platform `linux-x86_64` has no `signature`"},
      {R"({"version":"1.0.0","platforms":[]})",
       "Invalid release feed: `platforms` is not an object"},
      {R"({"version":"1.0.0","notes":7,"url":"https://e/x","signature":"s"})",
       "Invalid release feed: `notes` is not text"},
      {R"({"version":"1.0.0","pub_date":"2026-12-01","url":"https://e/x","signature":"s"})",
       "Invalid release feed: `pub_date` is not an RFC 3339 date"},
      {std::string(129, '[') + std::string(129, ']'),
       "Invalid release feed: JSON nesting is deeper than 128 levels"},
      {std::string(max_feed_bytes + 1, ' '), "Invalid release feed: larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    const auto feed = parse_release_feed(c.feed);
    // Cut to 80 characters, since the last row would print over a mebibyte of spaces.
    ASSERT_FALSE(feed.ok()) << c.feed.substr(0, 80);
    EXPECT_TRUE(feed.error().starts_with(c.error)) << feed.error();
  }
}

TEST(ReleaseFeed, Rfc3339Table) {
  // Lower-case `t` and `z`, a space as separator, fractions and second 60 for a leap second count
  // as valid. 2024 has a 29 February.
  for (const char* good :
       {"2026-12-01T10:00:00Z", "2026-12-01t10:00:00z", "2026-12-01T10:00:00.123456-05:30",
        "2024-02-29T23:59:60+00:00", "2026-12-01 10:00:00+01:00"})
    EXPECT_TRUE(is_rfc3339_date_time(good)) << good;
  // 2025 has no 29 February, hours end at 23, seconds are required, a dot needs digits after it,
  // and an offset needs its colon. The trailing space shows that the whole text must match.
  for (const char* bad :
       {"", "2026-12-01", "2026-12-01T10:00:00", "2026-13-01T10:00:00Z", "2025-02-29T10:00:00Z",
        "2026-12-01T24:00:00Z", "2026-12-01T10:00Z", "2026-12-01T10:00:00.Z",
        "2026-12-01T10:00:00+0100", "2026-12-01T10:00:00+01:00 ", "Tue, 01 Dec 2026 10:00:00 GMT"})
    EXPECT_FALSE(is_rfc3339_date_time(bad)) << bad;
}

TEST(ReleaseFeed, PlatformKeysOfThisBuild) {
  const auto own = build_platform_keys();
  ASSERT_EQ(own.size(), 2u);
  // The more specific key comes first, matching the preference order select_download applies.
  EXPECT_EQ(own[0], own[1] + "-app");
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(own[1], "linux-x86_64");
#endif
}

}  // namespace
}  // namespace vlm::update
