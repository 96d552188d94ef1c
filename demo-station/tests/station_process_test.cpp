// The built station, run as a process, over real TLS with the build's demo authority.
#include <httplib.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "demo_station_process.hpp"

namespace vlm::demo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLikesPath = "/wp-json/vlm-like/v1/likes";
const std::string kLikeKey = VLM_DEMO_LIKE_KEY;

// Verifies the station's certificate against the demo authority's file. The timeouts turn a
// station that stops answering into a failed request instead of a stuck test. Tests that keep one
// request open while making another build a separate client inside the second thread.
std::unique_ptr<httplib::SSLClient> trusted_client(const DemoStationProcess& station) {
  auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", station.port());
  client->set_ca_cert_path(demo_ca_pem_path().c_str());
  client->enable_server_certificate_verification(true);
  client->set_connection_timeout(5s);
  client->set_read_timeout(10s);
  return client;
}

// One station process serves every test of this fixture, so whatever a test changes is visible to
// the next. TearDown drops route overrides and recorded likes; a test that moves the clock sets
// the offset back to 0 itself. The pointer is static because GoogleTest makes a new fixture object
// for each test.
class StationProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { station_ = new DemoStationProcess(); }
  static void TearDownTestSuite() {
    delete station_;
    station_ = nullptr;
  }
  void TearDown() override {
    station_->reset_routes();
    station_->clear_likes();
  }

  static DemoStationProcess* station_;
};

DemoStationProcess* StationProcessTest::station_ = nullptr;

TEST_F(StationProcessTest, ServesOverTlsTrustedThroughTheDemoAuthorityOnly) {
  auto trusted = trusted_client(*station_);
  auto answer = trusted->Get("/api/nowplaying/1");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(station_->origin(), "https://127.0.0.1:" + std::to_string(station_->port()));

  // The system's roots do not know the demo authority.
  httplib::SSLClient untrusted("127.0.0.1", station_->port());
  untrusted.enable_server_certificate_verification(true);
  untrusted.set_connection_timeout(5s);
  auto refused = untrusted.Get("/api/nowplaying/1");
  ASSERT_FALSE(refused);
  // The exact error matters: a station that was down would also give no answer, but with a
  // connection error.
  EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
}

TEST_F(StationProcessTest, NowPlayingHasTwoSongBlocks) {
  auto client = trusted_client(*station_);
  auto answer = client->Get("/api/nowplaying/1");
  ASSERT_TRUE(answer);
  const auto document = nlohmann::json::parse(answer->body);
  for (const char* block : {"now_playing", "playing_next"}) {
    SCOPED_TRACE(block);
    const auto& song = document.at(block).at("song");
    // at() throws when a key is absent, so a missing field fails the test rather than reading as
    // null.
    for (const char* key : {"id", "artist", "title", "text", "art"}) {
      EXPECT_TRUE(song.at(key).is_string()) << key;
    }
    // The parser marks only non-negative whole numbers as unsigned, so -1 or 29.5 would fail here.
    EXPECT_TRUE(document.at(block).at("duration").is_number_unsigned());
    EXPECT_TRUE(document.at(block).at("elapsed").is_number_unsigned());
  }
  // The const operator[] must not be given a missing key; the at() calls above have already proved
  // that these exist.
  EXPECT_NE(document["now_playing"]["song"]["id"], document["playing_next"]["song"]["id"]);
}

// Starts its own station because it needs a one-second period, which the shared one doesn't have.
TEST(StationProcessRotation, NextTrackComesOnAirWhenThePeriodEnds) {
  DemoStationProcess station({.port = 0, .track_seconds = 1});
  auto client = trusted_client(station);
  auto read = [&] { return nlohmann::json::parse(client->Get("/api/nowplaying/1")->body); };
  const auto first = read();
  nlohmann::json later = first;
  // The steady clock keeps the limit at 20 seconds even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (later["now_playing"]["song"]["id"] == first["now_playing"]["song"]["id"] &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    later = read();
  }
  // Polling may skip a period on a loaded machine; without a skip the announced track follows.
  ASSERT_NE(later["now_playing"]["song"]["id"], first["now_playing"]["song"]["id"]);
  // sh_id goes up by one per period. Going from 100 to 101 means the announced track must now be
  // on air; going from 100 to 102 means a period went by unseen, and the first answer said nothing
  // about the track after it.
  if (later["now_playing"]["sh_id"] == first["now_playing"]["sh_id"].get<long long>() + 1) {
    EXPECT_EQ(later["now_playing"]["song"]["id"], first["playing_next"]["song"]["id"]);
  }
}

TEST_F(StationProcessTest, ClockOffsetMovesNowPlayingAndTheLiveWindowAhead) {
  auto client = trusted_client(*station_);
  // Reads the number after the tag: 22 is the tag's length including the colon, and the value runs
  // to the end of that line.
  auto sequence = [&] {
    const std::string text = client->Get("/hls/radio_velmora/live.m3u8")->body;
    const auto at = text.find("#EXT-X-MEDIA-SEQUENCE:") + 22;
    return std::stoll(text.substr(at, text.find('\n', at) - at));
  };
  auto slot = [&] {
    return nlohmann::json::parse(client->Get("/api/nowplaying/1")->body)["now_playing"]["sh_id"]
        .get<long long>();
  };
  const long long slot_before = slot();
  const long long sequence_before = sequence();
  station_->set_clock_offset(600'000);  // ten minutes: 200 periods of 3 s, ~300 segments
  const long long slot_after = slot();
  const long long sequence_after = sequence();
  // Put back before the checks, because later tests use the same station.
  station_->set_clock_offset(0);
  // A few seconds of real time may pass between the reads.
  EXPECT_GE(slot_after - slot_before, 200);
  // Five periods of slack allow about 15 seconds of real time between the reads. The segment count
  // has room on both sides because 300 is itself approximate.
  EXPECT_LE(slot_after - slot_before, 205);
  EXPECT_GE(sequence_after - sequence_before, 295);
  EXPECT_LE(sequence_after - sequence_before, 310);
}

TEST_F(StationProcessTest, LikesNeedBothKeyHeadersAndAreRecorded) {
  auto client = trusted_client(*station_);
  const std::string body = R"({"trackId":"vlm-demo-1","title":"Harbour Lights"})";
  struct Case {
    const char* name;
    std::string like_key;
    std::string authorization;
    int status;
  };
  // The order of the rows matters: further down, recorded[0] is taken to be the accepted request
  // and recorded[1] the one with the wrong key.
  const Case cases[] = {
      {"both right", kLikeKey, "Bearer " + kLikeKey, 200},
      {"wrong key", "not-the-key", "Bearer " + kLikeKey, 401},
      {"wrong bearer", kLikeKey, "Bearer not-the-key", 401},
      {"bearer without the word", kLikeKey, kLikeKey, 401},
      {"no headers", "", "", 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Headers headers;
    // An empty string in the table means the header is left out, not sent with an empty value.
    if (!c.like_key.empty()) headers.emplace("X-VLM-Like-Key", c.like_key);
    if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
    auto answer = client->Post(kLikesPath, headers, body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // Checked on refusals too, since a browser hides a cross-origin answer from the page's script
    // when this header is absent.
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
    if (c.status == 401) {
      // Comparing parsed documents makes key order and white space irrelevant.
      EXPECT_EQ(
          nlohmann::json::parse(answer->body),
          nlohmann::json::parse(R"({"code":"vlm_like_forbidden","message":"Invalid like key."})"));
    } else {
      EXPECT_EQ(nlohmann::json::parse(answer->body), nlohmann::json::parse(R"({"ok":true})"));
    }
  }

  const httplib::Headers good = {{"X-VLM-Like-Key", kLikeKey},
                                 {"Authorization", "Bearer " + kLikeKey}};
  auto removed = client->Delete(kLikesPath, good, body, "application/json");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->status, 200);

  const auto recorded = station_->likes();
  // Refused requests are recorded as well: five posts and one delete make six entries.
  ASSERT_EQ(recorded.size(), std::size(cases) + 1);
  EXPECT_EQ(recorded[0]["method"], "POST");
  EXPECT_EQ(recorded[0]["like_key"], kLikeKey);
  EXPECT_EQ(recorded[0]["authorization"], "Bearer " + kLikeKey);
  EXPECT_EQ(recorded[0]["content_type"], "application/json");
  EXPECT_EQ(recorded[0]["body"], body);
  EXPECT_EQ(recorded[0]["accepted"], true);
  EXPECT_EQ(recorded[1]["accepted"], false);
  EXPECT_EQ(recorded.back()["method"], "DELETE");
  EXPECT_EQ(recorded.back()["body"], body);

  station_->clear_likes();
  EXPECT_TRUE(station_->likes().empty());
}

// A browser sends this OPTIONS request by itself before a cross-origin DELETE or a request with
// custom headers, and goes on only if the answer lists them. The preflight carries no key, so it
// has to succeed without one.
TEST_F(StationProcessTest, LikePreflightAllowsTheKeyHeaders) {
  auto client = trusted_client(*station_);
  auto answer = client->Options(
      kLikesPath, {{"Origin", "vlm://app"}, {"Access-Control-Request-Method", "DELETE"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 204);
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(answer->get_header_value("Access-Control-Allow-Methods").find("DELETE"),
            std::string::npos);
  const std::string allowed = answer->get_header_value("Access-Control-Allow-Headers");
  for (const char* header : {"Authorization", "Content-Type", "X-VLM-Like-Key"}) {
    EXPECT_NE(allowed.find(header), std::string::npos) << header;
  }
}

TEST_F(StationProcessTest, OverridesReplaceTheAnswerUntilReset) {
  auto client = trusted_client(*station_);
  station_->set_route("/api/nowplaying/1", 503, R"({"down":true})");
  auto overridden = client->Get("/api/nowplaying/1");
  ASSERT_TRUE(overridden);
  EXPECT_EQ(overridden->status, 503);
  EXPECT_EQ(overridden->body, R"({"down":true})");
  EXPECT_EQ(overridden->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(overridden->get_header_value("Access-Control-Allow-Origin"), "*");

  // Any bytes, including NUL and invalid UTF-8, arrive unchanged.
  const std::string raw("\x00\xff\xfe<rss>\xc3(", 10);
  station_->set_route_bytes("/users/x/sounds.rss", 200, raw);
  auto bytes = client->Get("/users/x/sounds.rss");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->status, 200);
  // Both strings carry their length, so the comparison covers all ten bytes and doesn't end at the
  // leading NUL. The final \xc3 followed by "(" is the invalid UTF-8.
  EXPECT_EQ(bytes->body, raw);

  station_->set_route_huge("/api/station/1/schedule", 200, 3'000'001);
  auto huge = client->Get("/api/station/1/schedule");
  ASSERT_TRUE(huge);
  // Only the length is pinned; the content of the filler is not looked at.
  EXPECT_EQ(huge->body.size(), 3'000'001u);

  // Called inside the test because the reset in TearDown would come too late for its effect to be
  // observed.
  station_->reset_routes();
  auto normal = client->Get("/api/nowplaying/1");
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->status, 200);
  EXPECT_TRUE(nlohmann::json::parse(normal->body).contains("now_playing"));
}

TEST_F(StationProcessTest, HungRouteNeverAnswersWhileOthersDo) {
  station_->set_route_hang("/api/nowplaying/1");
  // The async policy forces a real thread; a deferred call would not send the request until
  // hung.get(). The two-second read timeout replaces the client's usual ten, so the wait ends on
  // the client's side with Error::Read, which also shows that the connection itself had been made.
  auto hung = std::async(std::launch::async, [&] {
    auto client = trusted_client(*station_);
    client->set_read_timeout(2s);
    return client->Get("/api/nowplaying/1").error();
  });
  // Other routes keep answering while the hung request holds its worker.
  auto client = trusted_client(*station_);
  auto schedule = client->Get("/api/station/1/schedule");
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->status, 200);
  EXPECT_EQ(hung.get(), httplib::Error::Read);
}

// The listener thread reads the endless stream and signals once the opening burst is in; only then
// does the main thread cut the stream, so the cut is sure to meet an open connection. The byte
// count and content type come back through the future, so they need no lock.
TEST_F(StationProcessTest, CutEndsAnOpenMp3Stream) {
  std::promise<void> burst_arrived;
  auto listening = std::async(std::launch::async, [&] {
    auto client = trusted_client(*station_);
    std::size_t received = 0;
    // Guards the promise, because a second set_value() would throw and later blocks also satisfy
    // the size check.
    bool announced = false;
    std::string content_type;
    auto result = client->Get(
        "/listen/radio_velmora/vlm.mp3",
        [&](const httplib::Response& response) {
          content_type = response.get_header_value("Content-Type");
          return true;
        },
        [&](const char*, std::size_t length) {
          received += length;
          // The first five seconds of audio come at once.
          if (!announced && received >= 5 * 128000 / 8) {
            announced = true;
            burst_arrived.set_value();
          }
          return true;
        });
    return std::make_pair(received, content_type);
  });
  ASSERT_EQ(burst_arrived.get_future().wait_for(30s), std::future_status::ready);
  station_->cut_streams();
  // The request returns only when the stream ends, so a finished future is the proof of the cut.
  ASSERT_EQ(listening.wait_for(30s), std::future_status::ready) << "the stream was not cut";
  const auto [received, content_type] = listening.get();
  EXPECT_EQ(content_type, "audio/mpeg");
  EXPECT_GE(received, 5u * 128000 / 8);
}

TEST_F(StationProcessTest, Mp3StreamAnswersARangeRequestWithTheWholeStream) {
  // Media players open streams with "Range: bytes=0-"; a 206 without Content-Range is refused.
  auto client = trusted_client(*station_);
  int status = 0;
  // Tells a handler that never ran ("unset") from an answer without the header, which
  // get_header_value() reports as an empty string.
  std::string content_range = "unset";
  // The content receiver returns false to abandon the endless stream, which makes the request
  // itself end as cancelled. For that reason status and header are captured in the response
  // handler and result is not consulted.
  auto result = client->Get(
      "/listen/radio_velmora/vlm.mp3", {{"Range", "bytes=0-"}},
      [&](const httplib::Response& response) {
        status = response.status;
        content_range = response.get_header_value("Content-Range");
        return true;
      },
      [](const char*, std::size_t) { return false; });  // one block is enough
  EXPECT_EQ(status, 200);
  EXPECT_EQ(content_range, "");
}

TEST_F(StationProcessTest, HlsPlaylistAndSegmentsCanBeSwitchedOff) {
  auto client = trusted_client(*station_);
  auto playlist = client->Get("/hls/radio_velmora/live.m3u8");
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  EXPECT_EQ(playlist->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
  EXPECT_NE(playlist->body.find("#EXT-X-MEDIA-SEQUENCE:"), std::string::npos);
  const auto name_at = playlist->body.find("seg-");
  ASSERT_NE(name_at, std::string::npos);
  // The playlist names segments relative to its own address, so the directory is put in front of
  // the text from "seg-" to the end of the line.
  const std::string segment_path =
      "/hls/radio_velmora/" +
      playlist->body.substr(name_at, playlist->body.find('\n', name_at) - name_at);
  auto segment = client->Get(segment_path);
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->status, 200);
  // An assertion that stops the test, because the next check reads the first byte.
  ASSERT_FALSE(segment->body.empty());
  EXPECT_EQ(segment->body[0], '\x47');  // MPEG-TS sync byte

  station_->fail_hls();
  EXPECT_EQ(client->Get("/hls/radio_velmora/live.m3u8")->status, 404);
  // This segment was served a moment ago, so the 404 comes from the switch and not from a wrong
  // path.
  EXPECT_EQ(client->Get(segment_path)->status, 404);
  station_->reset_routes();
  EXPECT_EQ(client->Get("/hls/radio_velmora/live.m3u8")->status, 200);
}

TEST_F(StationProcessTest, SegmentsFailOrThePlaylistFreezesUntilReset) {
  auto client = trusted_client(*station_);
  auto playlist = [&] { return client->Get("/hls/radio_velmora/live.m3u8")->body; };
  auto first_segment = [](const std::string& text) {
    const auto at = text.find("seg-");
    return "/hls/radio_velmora/" + text.substr(at, text.find('\n', at) - at);
  };

  station_->fail_hls_segments();
  const std::string listed = playlist();
  EXPECT_NE(listed.find("#EXT-X-MEDIA-SEQUENCE:"), std::string::npos);
  EXPECT_EQ(client->Get(first_segment(listed))->status, 404);
  station_->reset_routes();
  // The same path that just gave 404 now works, which ties the failure to the switch alone.
  EXPECT_EQ(client->Get(first_segment(listed))->status, 200);

  // Frozen, the playlist ignores the station's clock; after a reset it follows it again.
  station_->freeze_hls_playlist();
  const std::string frozen = playlist();
  // A minute is about 30 segments, so a playlist that still followed the clock would have to
  // differ.
  station_->set_clock_offset(60'000);
  EXPECT_EQ(playlist(), frozen);
  // A player reading the frozen playlist must still be able to fetch what it lists, although the
  // clock has moved on.
  EXPECT_EQ(client->Get(first_segment(frozen))->status, 200);
  station_->reset_routes();
  // Set again after the reset, so the comparison below holds whether or not the reset touches the
  // offset.
  station_->set_clock_offset(60'000);
  EXPECT_NE(playlist(), frozen);
  station_->set_clock_offset(0);
}

TEST_F(StationProcessTest, HeldSegmentsGoUnansweredWhileThePlaylistMovesOn) {
  auto client = trusted_client(*station_);
  // The segment path is taken before the hold starts, so the later requests use a name the station
  // has really listed.
  const std::string listed = client->Get("/hls/radio_velmora/live.m3u8")->body;
  const auto at = listed.find("seg-");
  ASSERT_NE(at, std::string::npos);
  const std::string segment = "/hls/radio_velmora/" + listed.substr(at, listed.find('\n', at) - at);

  station_->hold_hls_segments();
  auto held = std::async(std::launch::async, [&] {
    auto waiting = trusted_client(*station_);
    waiting->set_read_timeout(2s);
    return waiting->Get(segment).error();
  });
  auto playlist = client->Get("/hls/radio_velmora/live.m3u8");
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  // Collected before the reset, so the waiting request runs into its own two-second timeout and
  // cannot be released early.
  EXPECT_EQ(held.get(), httplib::Error::Read);

  station_->reset_routes();
  auto released = client->Get(segment);
  ASSERT_TRUE(released);
  EXPECT_EQ(released->status, 200);
}

TEST_F(StationProcessTest, FeedEnclosuresAndArtworkAreServed) {
  auto client = trusted_client(*station_);
  auto feed = client->Get("/users/soundcloud:users:700100200/sounds.rss");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->status, 200);
  EXPECT_NE(feed->body.find("xmlns:itunes="), std::string::npos);
  // The enclosure link contains the station's actual port, so it can be followed on this run.
  EXPECT_NE(feed->body.find(station_->origin() + "/media/mixes/1.mp3"), std::string::npos);

  auto mix = client->Get("/media/mixes/1.mp3");
  ASSERT_TRUE(mix);
  EXPECT_EQ(mix->status, 200);
  EXPECT_EQ(mix->get_header_value("Content-Type"), "audio/mpeg");
  auto art = client->Get("/art/3.png");
  ASSERT_TRUE(art);
  EXPECT_EQ(art->status, 200);
  // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset of one.
  EXPECT_EQ(art->body.substr(1, 3), "PNG");
  // An unknown artwork number must be a plain 404, not a substitute picture.
  EXPECT_EQ(client->Get("/art/999.png")->status, 404);
  EXPECT_EQ(client->Get("/demo/ko-fi/radiovelmora")->status, 200);
}

}  // namespace
}  // namespace vlm::demo
