/*
 * Feeds hand-made HTTP outcomes to the functions that turn them into command replies, so the
 * sentences are checked without a station or a network. An outcome is written as status, body and
 * failure. A failure without a status means that no response came and gives "request failed"; a
 * failure beside a 200 means that the transfer broke off and gives "payload is invalid". Both
 * replies keep to this split.
 */
#include "station/station_replies.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vlm::station {
namespace {

// The two origins differ so that the rewriting of an artwork address shows in the result.
StationSettings test_settings() {
  StationSettings settings;
  settings.station_origin = "https://radio.example";
  settings.station_lan_origin = "https://192.168.77.10";
  return settings;
}

// A 302 is a failure just like a 503, and a status without a known reason gets a placeholder text.
TEST(NowPlayingReply, FailureSentences) {
  struct Case {
    HttpOutcome outcome;
    const char* error;
  } cases[] = {
      {{{}, "", "Could not resolve host: radio.example"},
       "Now playing request failed: Could not resolve host: radio.example"},
      {{503, "", {}}, "Now playing request failed: 503 Service Unavailable"},
      {{302, "", {}}, "Now playing request failed: 302 Found"},
      {{520, "", {}}, "Now playing request failed: 520 <unknown status code>"},
      {{200, "{\"now", "transfer closed with outstanding read data remaining"},
       "Now playing payload is invalid: transfer closed with outstanding read data remaining"},
  };
  for (const Case& c : cases) {
    auto reply = now_playing_reply(c.outcome, test_settings());
    ASSERT_FALSE(reply) << c.error;
    EXPECT_EQ(reply.error(), c.error);
  }
  auto html = now_playing_reply({200, "<html></html>", {}}, test_settings());
  ASSERT_FALSE(html);
  EXPECT_TRUE(html.error().starts_with("Now playing payload is invalid: parse error"))
      << html.error();
}

// The input has only an id, a title and artwork, so the remaining keys must be present as null and
// not left out. With no playing_next, the second track is the fallback.
TEST(NowPlayingReply, EveryTrackHasAllSixKeys) {
  auto reply = now_playing_reply(
      {200,
       R"({"now_playing":{"song":{"id":"a","title":"A","art":"https://192.168.77.10/a.jpg"}}})",
       {}},
      test_settings());
  ASSERT_TRUE(reply) << reply.error();
  for (const char* which : {"track", "nextTrack"}) {
    const auto& track = (*reply)[which];
    ASSERT_EQ(track.size(), 6u) << which;
    for (const char* key : {"id", "artist", "title", "artUrl", "duration", "elapsed"}) {
      EXPECT_TRUE(track.contains(key)) << which << "." << key;
    }
  }
  // The private origin is replaced and the path /a.jpg is kept.
  EXPECT_EQ((*reply)["track"]["artUrl"], "https://radio.example/a.jpg");
  EXPECT_TRUE((*reply)["track"]["duration"].is_null());
  EXPECT_EQ((*reply)["nextTrack"]["id"], "vlm-next");
}

TEST(MixFeedReply, TextOrSentence) {
  struct Case {
    HttpOutcome outcome;
    Result<nlohmann::ordered_json> expected;
  } cases[] = {
      {{200, "<rss>caf\xE9</rss>", {}}, nlohmann::ordered_json("<rss>caf\xEF\xBF\xBD</rss>")},
      {{200, "", {}}, nlohmann::ordered_json("")},
      {{404, "", {}}, make_error("Saturday Mix request failed: 404 Not Found")},
      {{{}, "", "SSL certificate problem: unable to get local issuer certificate"},
       make_error("Saturday Mix request failed: SSL certificate problem: unable to get local "
                  "issuer certificate")},
      {{200, "<rss>", "Recv failure: Connection reset by peer"},
       make_error("Saturday Mix payload is invalid: Recv failure: Connection reset by peer")},
  };
  for (const Case& c : cases) {
    auto reply = mix_feed_reply(c.outcome);
    // Compared first, so each branch below reads the value or the error that both results really
    // hold.
    ASSERT_EQ(reply.ok(), c.expected.ok());
    if (reply) {
      EXPECT_EQ(*reply, *c.expected);
    } else {
      EXPECT_EQ(reply.error(), c.expected.error());
    }
  }
}

}  // namespace
}  // namespace vlm::station
