// The four commands over real TLS against the demo station on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/build_config.hpp"
#include "demo_station_process.hpp"
#include "station/like_payload.hpp"
#include "station/like_request.hpp"
#include "station/station_commands.hpp"

namespace vlm::station {
namespace {

using namespace std::chrono_literals;

// Only a guard against a test that would otherwise wait for ever; no speed is asserted.
constexpr auto reply_guard = 60s;
// Added to the station's origin when a route is replaced. It has to equal the path the command
// requests, or the replaced route is never hit.
constexpr const char* now_playing_path = "/api/nowplaying/1";
constexpr const char* likes_path = "/wp-json/vlm-like/v1/likes";

// Catches one command reply, made on the runtime thread.
class ReplyCatcher {
 public:
  // The callback shares ownership of the state, so a reply that comes after the catcher has been
  // destroyed still writes to live memory. Use it for one reply only: a second set_value on the
  // same promise throws std::future_error.
  Reply reply() {
    return [state = state_](Result<nlohmann::ordered_json> result) {
      // Stored before the promise is set, because set_value is what makes the write visible: a
      // test that has come back from get() can then read thread() without a lock.
      state->thread = std::this_thread::get_id();
      state->promise.set_value(std::move(result));
    };
  }

  // Waits without taking the result, so it can be asked again; 0ms is a plain poll. It must not be
  // called after get() has taken the value, since the future is no longer valid then.
  bool arrived_within(std::chrono::milliseconds limit) {
    return future_.wait_for(limit) == std::future_status::ready;
  }

  // Running out of time gives an ordinary error result, so the test fails at its own check with
  // "<no reply>" instead of hanging. The value is moved out, so call this once per catcher.
  Result<nlohmann::ordered_json> get() {
    if (!arrived_within(reply_guard)) return make_error("<no reply>");
    return future_.get();
  }

  // Holds a value only after the reply has arrived; reading it earlier would race with the runtime
  // thread that writes it.
  std::thread::id thread() const { return state_->thread; }

 private:
  struct State {
    std::promise<Result<nlohmann::ordered_json>> promise;
    std::thread::id thread;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  // Must stay below state_: members are initialised in declaration order, and this one needs the
  // promise to exist.
  std::future<Result<nlohmann::ordered_json>> future_ = state_->promise.get_future();
};

// One station process serves the whole suite, while the settings and the runtime are new for each
// test because the test framework builds a new fixture object every time. What can leak from test
// to test is therefore the station's routes and its recorded likes.
class StationIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { station_ = new demo::DemoStationProcess(); }
  static void TearDownTestSuite() {
    delete station_;
    station_ = nullptr;
  }

  void SetUp() override {
    // A route left hanging or broken by one test would otherwise answer the next, and the exact
    // counts of recorded likes would include older requests.
    station_->reset_routes();
    station_->clear_likes();
    settings_.station_origin = station_->origin();
    settings_.station_lan_origin = std::string(config::station_lan_origin);
    settings_.like_endpoint = station_->origin() + likes_path;
    // Fills the setting only; the tests below pass their endpoints explicitly and send nothing
    // here.
    settings_.dev_like_endpoint = "http://velmora-dev.local/wp-json/vlm-like/v1/likes";
    settings_.mix_feed_url = station_->origin() + feed_path();
  }

  // Shared by the settings and by the tests that replace the feed's route, so both name the same
  // path.
  static std::string feed_path() {
    return "/users/soundcloud:users:" + std::string(config::soundcloud_user_id) + "/sounds.rss";
  }

  // Turns the asynchronous command into a blocking call. The runtime is a parameter so that a test
  // can bring one with other root certificates.
  Result<nlohmann::ordered_json> now_playing(HttpRuntime& http) {
    ReplyCatcher catcher;
    fetch_now_playing(http, settings_, catcher.reply());
    return catcher.get();
  }
  Result<nlohmann::ordered_json> now_playing() { return now_playing(http_); }

  Result<nlohmann::ordered_json> mix_feed() {
    ReplyCatcher catcher;
    fetch_saturday_mix_feed(http_, settings_, catcher.reply());
    return catcher.get();
  }

  Result<nlohmann::ordered_json> like(LikeAction action, std::string endpoint, std::string key) {
    ReplyCatcher catcher;
    // Both commands have the same signature, so one call with the same arguments serves both and
    // only the action differs.
    auto send = action == LikeAction::like ? sync_wordpress_like : delete_wordpress_like;
    send(http_, settings_, std::move(endpoint), std::move(key), favorite(), catcher.reply());
    return catcher.get();
  }

  // One request straight through the runtime, for what the commands' replies cannot show.
  static HttpOutcome run(HttpRuntime& http, HttpRequest request) {
    // Shared with the handler, which may still run after this function has given up waiting and
    // returned.
    auto promise = std::make_shared<std::promise<HttpOutcome>>();
    auto future = promise->get_future();
    http.start(std::move(request),
               [promise](HttpOutcome outcome) { promise->set_value(std::move(outcome)); });
    if (future.wait_for(reply_guard) != std::future_status::ready) {
      // No status and a failure text, so a timeout trips the same failure check as a broken
      // transfer.
      return HttpOutcome{{}, "", "<no outcome>"};
    }
    return future.get();
  }

  // Fixed values throughout, so a second call gives the payload against which the recorded request
  // body is compared.
  static WordPressLikePayload favorite() {
    WordPressLikePayload payload;
    payload.app_version = "0.1.4";
    payload.artist = "Mara Kestrel";
    payload.client_like_id = "like-1";
    payload.liked_at = "2026-12-15T08:00:00.000Z";
    payload.source = "vlm-desktop";
    payload.title = "Harbour Lights";
    payload.track_id = "vlm-demo-1";
    return payload;
  }

  static inline demo::DemoStationProcess* station_ = nullptr;
  StationSettings settings_;
  // Destroyed with the fixture, so requests that a test leaves hanging end with that test.
  HttpRuntime http_;
};

// Uses the station's own document, since SetUp has put the default routes back.
TEST_F(StationIntegration, MapsTheStationsNowPlayingDocument) {
  auto reply = now_playing();
  ASSERT_TRUE(reply) << reply.error();
  for (const char* which : {"track", "nextTrack"}) {
    // The reply holds ordered_json, so this converts and makes a copy; the const reference keeps
    // that temporary alive for the loop body.
    const nlohmann::json& track = (*reply)[which];
    EXPECT_EQ(track.size(), 6u) << track.dump();
    EXPECT_FALSE(track["id"].get<std::string>().empty());
    EXPECT_FALSE(track["title"].get<std::string>().empty());
    // The demo station names its artwork by its private address; it comes back public.
    // (One demo track has no artwork at all: null.)
    if (!track["artUrl"].is_null()) {
      EXPECT_TRUE(track["artUrl"].get<std::string>().starts_with(station_->origin() + "/art/"))
          << track["artUrl"];
    }
  }
}

// Separates a body that is not JSON from JSON of an unexpected shape. The first is an error; the
// second succeeds with fallback tracks, so a body of 42 gives "vlm-live" and "vlm-next". A bad
// status is reported even when the body is valid JSON.
TEST_F(StationIntegration, NowPlayingAnswersFromTheStationsReply) {
  // Parses without error, but the title is an array, the id is null and playing_next is a list of
  // numbers, so it is the mapping that has to cope.
  const char* hostile_types =
      R"({"now_playing":{"song":{"artist":1,"title":["x"],"text":{"a":1},"id":null,"art":5},)"
      R"("duration":"x"},"playing_next":[1,2]})";
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* content_type;
    const char* error_prefix;  // null: success with both fallback tracks
  } cases[] = {
      {"HTML page", 200, "<!doctype html><html><body>Down for maintenance</body></html>",
       "text/html", "Now playing payload is invalid: "},
      {"empty body", 200, "", "application/json", "Now playing payload is invalid: "},
      {"truncated JSON", 200, R"({"now_playing":{"song":{"title":"Tide")", "application/json",
       "Now playing payload is invalid: "},
      {"deep nesting", 200, std::string(100'000, '[') + std::string(100'000, ']'),
       "application/json", "Now playing payload is invalid: JSON nesting is deeper than"},
      {"array", 200, R"([{"now_playing":{"song":{"id":"a","title":"A"}}}])", "application/json",
       nullptr},
      {"number", 200, "42", "application/json", nullptr},
      {"wrong types everywhere", 200, hostile_types, "application/json", nullptr},
      {"401 with a body", 401, R"({"error":"nope"})", "application/json",
       "Now playing request failed: 401 Unauthorized"},
      {"unknown status", 599, "x", "text/plain",
       "Now playing request failed: 599 <unknown status code>"},
  };
  for (const Case& c : cases) {
    station_->set_route(now_playing_path, c.status, c.body, c.content_type);
    auto reply = now_playing();
    if (c.error_prefix == nullptr) {
      ASSERT_TRUE(reply) << c.name << ": " << reply.error();
      EXPECT_EQ((*reply)["track"]["id"], "vlm-live") << c.name;
      EXPECT_EQ((*reply)["nextTrack"]["id"], "vlm-next") << c.name;
    } else {
      ASSERT_FALSE(reply) << c.name;
      EXPECT_TRUE(reply.error().starts_with(c.error_prefix)) << c.name << ": " << reply.error();
    }
  }
}

// The size is 1 << 40, or 1,099,511,627,776 bytes. A command that read it would run into the reply
// guard and come back as "<no reply>", so the exact sentences also prove that the body was left
// unread.
TEST_F(StationIntegration, BadStatusIsAnsweredWithoutReadingTheBody) {
  // A terabyte follows the status line: reading it would take hours, not a reply.
  station_->set_route_huge(now_playing_path, 503, 1ull << 40);
  auto reply = now_playing();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Now playing request failed: 503 Service Unavailable");

  station_->set_route_huge(feed_path(), 404, 1ull << 40, "text/html");
  auto feed = mix_feed();
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error(), "Saturday Mix request failed: 404 Not Found");

  // A like needs the body only for the text of an error, so a 200 gives null at once however much
  // would follow.
  station_->set_route_huge(likes_path, 200, 1ull << 40);
  auto liked = like(LikeAction::like, settings_.like_endpoint, VLM_TEST_LIKE_KEY);
  ASSERT_TRUE(liked) << liked.error();
  EXPECT_TRUE(liked->is_null());
}

// Covers both ways a body can be unwanted: a 503 when it is wanted on success, and a 201 when it
// is wanted on failure. Cutting the transfer short on purpose must not show up as a failure in the
// outcome.
TEST_F(StationIntegration, RuntimeDropsAnUnwantedBodyRightAfterTheHeaders) {
  station_->set_route_huge(now_playing_path, 503, 1ull << 40);
  station_->set_route_huge(likes_path, 201, 1ull << 40);
  HttpRequest bad_status;
  bad_status.url = station_->origin() + now_playing_path;
  HttpRequest good_status;
  good_status.url = station_->origin() + likes_path;
  good_status.body_wanted = BodyWanted::on_failure;
  // std::ref makes the list refer to the two requests themselves. run() takes its request by
  // value, so the url is still there for the messages below.
  for (HttpRequest& request : {std::ref(bad_status), std::ref(good_status)}) {
    HttpOutcome outcome = run(http_, request);
    EXPECT_TRUE(outcome.body.empty()) << request.url << ": " << outcome.body.size() << " bytes";
    EXPECT_FALSE(outcome.failure) << request.url << ": " << *outcome.failure;
    // The wanted mode tells the two requests apart: on_success belongs to the 503 route, the other
    // to the 201 route.
    EXPECT_EQ(outcome.status, request.body_wanted == BodyWanted::on_success ? 503 : 201);
  }
}

TEST_F(StationIntegration, HugeGoodBodyIsReadWhole) {
  // 4 << 20 is 4,194,304 bytes. The padding stands before now_playing, so the id "a" can be found
  // only if the body was read to its end.
  const std::string padding(4 << 20, 'v');
  station_->set_route(
      now_playing_path, 200,
      R"({"pad":")" + padding + R"(","now_playing":{"song":{"id":"a","title":"A"}}})");
  auto reply = now_playing();
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["track"]["id"], "a");
}

TEST_F(StationIntegration, MixFeedTextIsReturnedWithInvalidBytesReplaced) {
  auto real = mix_feed();
  ASSERT_TRUE(real) << real.error();
  EXPECT_NE(real->get<std::string>().find("<rss"), std::string::npos);

  // \xE9 followed by a space is not valid UTF-8 and becomes the three-byte replacement character
  // EF BF BD. The four-byte sequence after it is valid and has to pass unchanged.
  station_->set_route_bytes(feed_path(), 200, "<rss><title>Caf\xE9 \xF0\x9F\x8E\xB5</title></rss>");
  auto replaced = mix_feed();
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(*replaced, "<rss><title>Caf\xEF\xBF\xBD \xF0\x9F\x8E\xB5</title></rss>");

  // An empty body with status 200 is a success with empty text, not an error.
  station_->set_route(feed_path(), 200, "", "application/rss+xml");
  auto empty = mix_feed();
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, "");
}

TEST_F(StationIntegration, LikeAndUnlikeSendTheSameHeadersAndBody) {
  const std::string key = VLM_TEST_LIKE_KEY;
  // The spaces and the newline must be trimmed before use: the endpoint is still accepted, and the
  // station sees the bare key in both headers.
  auto liked = like(LikeAction::like, "  " + settings_.like_endpoint + "\n", " " + key + " ");
  ASSERT_TRUE(liked) << liked.error();
  EXPECT_TRUE(liked->is_null());
  auto unliked = like(LikeAction::unlike, settings_.like_endpoint, key);
  ASSERT_TRUE(unliked) << unliked.error();

  // like() waits for its reply before the next one starts, so the recorded order is the order of
  // the calls.
  const nlohmann::json seen = station_->likes();
  ASSERT_EQ(seen.size(), 2u) << seen.dump();
  EXPECT_EQ(seen[0]["method"], "POST");
  EXPECT_EQ(seen[1]["method"], "DELETE");
  // The same checks run on both entries, so the DELETE has to carry the full JSON body as well.
  for (const auto& request : seen) {
    EXPECT_EQ(request["like_key"], key);
    EXPECT_EQ(request["authorization"], "Bearer " + key);
    EXPECT_EQ(request["content_type"], "application/json");
    EXPECT_EQ(request["body"], like_payload_body(favorite()));
    EXPECT_TRUE(request["accepted"].get<bool>());
  }
}

// The sentence is built from the action, the status with its reason, and the body exactly as
// received. The first refusal is the station's own answer to a wrong key, the second a replaced
// route with HTML in it.
TEST_F(StationIntegration, WebsiteRefusalReachesThePageVerbatim) {
  auto refused = like(LikeAction::like, settings_.like_endpoint, "wrong-key");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            R"(WordPress like sync failed: 401 Unauthorized {"code":"vlm_like_forbidden",)"
            R"("message":"Invalid like key."})");

  station_->set_route(likes_path, 500, "<p>Fatal error</p>", "text/html");
  auto failed = like(LikeAction::unlike, settings_.like_endpoint, VLM_TEST_LIKE_KEY);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "WordPress unlike sync failed: 500 Internal Server Error <p>Fatal error</p>");

  // A 204 has no body, and that still counts as a success.
  station_->set_route(likes_path, 204, "", "text/plain");
  auto no_content = like(LikeAction::like, settings_.like_endpoint, VLM_TEST_LIKE_KEY);
  ASSERT_TRUE(no_content) << no_content.error();
}

// These are turned down before any request is made. The endpoint must match exactly, so a trailing
// slash or a query is enough to refuse it, and a key of blanks counts as missing. The second row
// also has an empty key but gets the endpoint sentence, so the endpoint is checked first.
TEST_F(StationIntegration, RefusedLikesSendNothing) {
  struct Case {
    std::string endpoint;
    std::string key;
    const char* error;
  } cases[] = {
      {settings_.like_endpoint + "/", VLM_TEST_LIKE_KEY, "Unsupported WordPress likes endpoint."},
      {station_->origin() + "/wp-json/vlm-like/v1/likes?x=1", "",
       "Unsupported WordPress likes endpoint."},
      {settings_.like_endpoint, "   ", "WordPress likes API key is missing."},
  };
  for (const Case& c : cases) {
    auto reply = like(LikeAction::like, c.endpoint, c.key);
    ASSERT_FALSE(reply) << c.endpoint;
    EXPECT_EQ(reply.error(), c.error);
  }
  // The replies alone could not show that nothing went out; the station's empty record does.
  EXPECT_EQ(station_->likes().size(), 0u);
}

TEST_F(StationIntegration, CertificateFromAnUntrustedAuthorityFails) {
  // Where OpenSSL would look for the machine's roots now holds the demo authority; it must
  // still not be trusted, since only the runtime's own roots count.
  ::setenv("SSL_CERT_FILE", demo::demo_ca_pem_path().c_str(), 1);
  ::setenv("SSL_CERT_DIR", std::filesystem::path(demo::demo_ca_pem_path()).parent_path().c_str(),
           1);
  // Built after the variables are set, so a runtime that took its roots from them would accept the
  // station and fail this test.
  HttpRuntime without_demo_root(net::RootCertificates::public_only());
  auto reply = now_playing(without_demo_root);
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().starts_with("Now playing request failed: SSL certificate problem"))
      << reply.error();

  // The same station and environment with the built-in roots must succeed, which shows that the
  // failure above came from the choice of roots alone.
  HttpRuntime with_demo_root(net::RootCertificates::built_in());
  auto trusted = now_playing(with_demo_root);
  EXPECT_TRUE(trusted) << trusted.error();
  ::unsetenv("SSL_CERT_FILE");
  ::unsetenv("SSL_CERT_DIR");
}

TEST_F(StationIntegration, NoConnectionFailsWithTheClientsDescription) {
  // Relies on nothing listening on port 1 of loopback. The text after the prefix is the client's
  // own, so the checks ask only that there is some.
  settings_.station_origin = "https://127.0.0.1:1";
  auto reply = now_playing();
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().starts_with("Now playing request failed: ")) << reply.error();
  EXPECT_GT(reply.error().size(), std::string("Now playing request failed: ").size());
}

TEST_F(StationIntegration, OverlappingCallsBothReplyOnTheRuntimeThread) {
  ReplyCatcher first;
  ReplyCatcher second;
  // Both calls are started before either is waited for, so they are in flight together.
  fetch_now_playing(http_, settings_, first.reply());
  fetch_now_playing(http_, settings_, second.reply());
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_NE(first.thread(), std::this_thread::get_id());
  EXPECT_EQ(first.thread(), second.thread());
}

// Two feed requests hang while three now playing calls and a like run to completion. If requests
// waited their turn behind each other, the first now_playing() would end in "<no reply>".
TEST_F(StationIntegration, HungRequestHoldsUpNothingElse) {
  station_->set_route_hang(feed_path());
  ReplyCatcher hung;
  fetch_saturday_mix_feed(http_, settings_, hung.reply());
  ReplyCatcher hung_too;
  fetch_saturday_mix_feed(http_, settings_, hung_too.reply());

  for (int i = 0; i < 3; ++i) {
    auto reply = now_playing();
    ASSERT_TRUE(reply) << reply.error();
  }
  auto liked = like(LikeAction::like, settings_.like_endpoint, VLM_TEST_LIKE_KEY);
  EXPECT_TRUE(liked) << liked.error();
  // Still unanswered at the end, so the other calls did not succeed merely because the hung ones
  // had finished first.
  EXPECT_FALSE(hung.arrived_within(0ms));
  EXPECT_FALSE(hung_too.arrived_within(0ms));
}

// The count includes the descriptor that the directory iterator itself holds open. That adds the
// same one each time, so use the differences and not the number itself.
std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// A station that accepts and never answers, polled for what stands for hours: the stall limit
// (2 s here, minutes in the player) ends each hung request, at most four wait at a time, and
// likes and the feed answer throughout.
TEST_F(StationIntegration, NowPlayingThatNeverAnswersPilesNothingUp) {
  constexpr std::size_t in_flight_limit = 4;
  HttpRuntime http(net::RootCertificates::built_in(),
                   HttpLimits{.stall_limit = std::chrono::seconds(2)});
  station_->set_route_hang(now_playing_path);
  // Taken once the runtime exists, so descriptors it already holds belong to the baseline.
  const std::size_t before = open_descriptors();
  std::size_t most = before;

  // Later rounds check that the places of ended requests are given back; a place that leaked would
  // leave fewer than four hung polls in round 1 or 2.
  for (int round = 0; round < 3; ++round) {
    // Keeps its size for the whole round, so the pointers collected in hung stay valid.
    std::vector<ReplyCatcher> polls(10);
    for (ReplyCatcher& poll : polls) {
      fetch_now_playing(http, settings_, poll.reply());
      // Gives the request time to open its connection before the count. Ten pauses take about 200
      // ms, well inside the 2 s stall limit.
      std::this_thread::sleep_for(20ms);
      most = std::max(most, open_descriptors());
    }
    std::vector<ReplyCatcher*> hung;
    for (ReplyCatcher& poll : polls) {
      // A refused poll has its answer already, while a hung one uses up the whole 100 ms. Four of
      // those add 400 ms, so sorting ends about 600 ms after the first poll, before the stall
      // limit can end a request and blur the two groups.
      if (!poll.arrived_within(100ms)) {
        hung.push_back(&poll);
        continue;
      }
      auto reply = poll.get();
      ASSERT_FALSE(reply);
      EXPECT_EQ(reply.error(),
                "Now playing request failed: 4 earlier requests are still waiting for an answer");
    }
    EXPECT_EQ(hung.size(), in_flight_limit) << "round " << round;

    // Sent while four now playing requests are still waiting, to show that the limit does not
    // count other commands.
    ReplyCatcher liked;
    sync_wordpress_like(http, settings_, settings_.like_endpoint, VLM_TEST_LIKE_KEY, favorite(),
                        liked.reply());
    ReplyCatcher feed;
    fetch_saturday_mix_feed(http, settings_, feed.reply());
    auto like_reply = liked.get();
    auto feed_reply = feed.get();
    EXPECT_TRUE(like_reply) << like_reply.error();
    EXPECT_TRUE(feed_reply) << feed_reply.error();

    // The hung ones end by themselves with the request sentence.
    for (ReplyCatcher* poll : hung) {
      // Blocks until the stall limit has ended the request, which also leaves no poll in flight
      // when the next round starts.
      auto reply = poll->get();
      ASSERT_FALSE(reply);
      EXPECT_TRUE(reply.error().starts_with("Now playing request failed: ")) << reply.error();
    }
  }
  // Four hung connections, one like and one feed request at most; nothing left afterwards.
  EXPECT_LE(most, before + in_flight_limit + 2);
  EXPECT_LE(open_descriptors(), before + 1);
}

TEST_F(StationIntegration, RuntimeShutsDownWithHungTransfers) {
  station_->set_route_hang(now_playing_path);
  // Outlives the runtime on purpose. It shares the promise with the callback, so when the runtime
  // drops the callback the promise is not broken and the future simply stays unready.
  ReplyCatcher hung;
  {
    // The inner scope runs the destructor while both requests are under way.
    HttpRuntime short_lived;
    fetch_now_playing(short_lived, settings_, hung.reply());
    // This catcher is gone at the end of the statement; the state held by its callback is what a
    // late feed reply would write to.
    fetch_saturday_mix_feed(short_lived, settings_, ReplyCatcher().reply());
    std::this_thread::sleep_for(200ms);  // let both connect and send
  }
  // Destroyed without waiting; the hung request's reply is dropped, never half-made.
  EXPECT_FALSE(hung.arrived_within(0ms));
}

}  // namespace
}  // namespace vlm::station
