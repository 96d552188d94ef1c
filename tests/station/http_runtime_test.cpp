// The runtime's handling of redirects and interim responses, over plain HTTP on loopback.
#include "station/http_runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "canned_http_server.hpp"
#include "station/like_request.hpp"
#include "station/station_commands.hpp"

namespace vlm::station {
namespace {

using namespace std::chrono_literals;
using testing::CannedHttpServer;

constexpr auto outcome_guard = 60s;  // against a test that would wait for ever; not a speed check

// Turns the asynchronous start() into a blocking call. The completion shares ownership of the
// promise because it may still run after the wait has timed out and this function has returned.
HttpOutcome run(HttpRuntime& http, HttpRequest request) {
  auto promise = std::make_shared<std::promise<HttpOutcome>>();
  auto future = promise->get_future();
  http.start(std::move(request),
             [promise](HttpOutcome outcome) { promise->set_value(std::move(outcome)); });
  if (future.wait_for(outcome_guard) != std::future_status::ready) {
    // A timeout becomes an outcome without a status, so the caller's own expectations fail with a
    // readable message instead of the test hanging.
    return HttpOutcome{{}, "", "<no outcome>"};
  }
  return future.get();
}

// Each line in headers must bring its own line break, as the text goes straight between the status
// line and Content-Length. The connection is announced as closing because the server closes it
// after one reply.
std::string response(const std::string& status_line, const std::string& headers,
                     const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The runtime is declared after the server, so it is destroyed first and the server is still there
// while it shuts down.
class HttpRuntimeResponses : public ::testing::Test {
 protected:
  HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = server_.origin() + path;
    return request;
  }

  CannedHttpServer server_;
  HttpRuntime http_{net::RootCertificates::public_only()};
};

// One hop uses a relative Location and the next an absolute one. The first redirect's own body,
// "moved", must not show up in the outcome.
TEST_F(HttpRuntimeResponses, FollowsRedirectsToTheFinalResponse) {
  server_.answer("/old", response("301 Moved Permanently", "Location: /older\r\n", "moved"));
  server_.answer("/older", response("302 Found", "Location: " + server_.origin() + "/new\r\n", ""));
  server_.answer("/new", response("200 OK", "", R"({"ok":true})"));
  HttpOutcome outcome = run(http_, get("/old"));
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.body, R"({"ok":true})");
  EXPECT_FALSE(outcome.failure);
}

// With nowhere to go, the 302 itself is reported, but its body is dropped: by default a request
// does not ask for the body of such a status.
TEST_F(HttpRuntimeResponses, RedirectWithoutLocationIsTheFinalResponse) {
  server_.answer("/odd", response("302 Found", "", "no location"));
  HttpOutcome outcome = run(http_, get("/odd"));
  EXPECT_EQ(outcome.status, 302);
  EXPECT_TRUE(outcome.body.empty());
}

TEST_F(HttpRuntimeResponses, DropsTheBodyOfAnUnwantedFinalResponseAfterARedirect) {
  server_.answer("/start", response("307 Temporary Redirect", "Location: /down\r\n", ""));
  // Announces far more than it sends: waiting for the body would never end.
  server_.answer("/down",
                 "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 1000000000\r\n\r\nx");
  HttpOutcome outcome = run(http_, get("/start"));
  EXPECT_EQ(outcome.status, 503);
  // Leaving out an unwanted body is not a failure, even though the reply was cut short.
  EXPECT_FALSE(outcome.failure) << *outcome.failure;
}

// The first request plus ten followed redirects makes the 11 requests the server sees; the
// eleventh redirect ends the attempt without a status.
TEST_F(HttpRuntimeResponses, GivesUpAfterTenRedirects) {
  server_.answer("/loop", response("302 Found", "Location: /loop\r\n", ""));
  HttpOutcome outcome = run(http_, get("/loop"));
  EXPECT_FALSE(outcome.responded());
  ASSERT_TRUE(outcome.failure);
  EXPECT_NE(outcome.failure->find("redirect"), std::string::npos) << *outcome.failure;
  EXPECT_EQ(server_.requests().size(), 11u);
}

// All three responses arrive in one send, and the interim ones end at their blank line, so the
// runtime has to go on parsing until it reaches the 200.
TEST_F(HttpRuntimeResponses, SkipsInterimResponses) {
  server_.answer("/slow",
                 "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" +
                     response("200 OK", "", "done"));
  HttpOutcome outcome = run(http_, get("/slow"));
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.body, "done");
}

// A 307 asks the client to repeat the same method and body at the new address, so following it
// would send the key along. The redirect is reported as a failed sync instead.
TEST_F(HttpRuntimeResponses, LikeKeyIsNeverCarriedToARedirectTarget) {
  const std::string path = "/wp-json/vlm-like/v1/likes";
  server_.answer(path, response("307 Temporary Redirect",
                                "Location: " + server_.origin() + "/collect\r\n", "elsewhere"));
  server_.answer("/collect", response("200 OK", "", ""));
  StationSettings settings;
  // The endpoint is checked against the settings, so the test server's address has to be entered
  // there to be accepted.
  settings.like_endpoint = server_.origin() + path;
  WordPressLikePayload favorite{"0.1.4",       {},     "Ana", "like-1", "2026-12-15T08:00:00Z",
                                "vlm-desktop", "Tide", "s1"};

  auto promise = std::make_shared<std::promise<Result<nlohmann::ordered_json>>>();
  auto future = promise->get_future();
  sync_wordpress_like(
      http_, settings, settings.like_endpoint, "secret", favorite,
      [promise](Result<nlohmann::ordered_json> reply) { promise->set_value(reply); });
  ASSERT_EQ(future.wait_for(outcome_guard), std::future_status::ready);
  auto reply = future.get();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "WordPress like sync failed: 307 Temporary Redirect elsewhere");
  // The single entry proves that /collect was never asked for.
  EXPECT_EQ(server_.requests(), std::vector<std::string>{"POST " + path + " HTTP/1.1"});
}

// If the exception had brought the runtime down, the second request would end in the guard's "<no
// outcome>" with an empty body.
TEST_F(HttpRuntimeResponses, ACompletionThatThrowsLeavesTheRuntimeWorking) {
  server_.answer("/a", response("200 OK", "", "a"));
  http_.start(get("/a"), [](HttpOutcome) { throw std::runtime_error("careless caller"); });
  HttpOutcome outcome = run(http_, get("/a"));
  EXPECT_EQ(outcome.body, "a");
}

// The limit is inclusive: 1000 bytes fit and 1001 do not. A reply that is too large keeps its
// status but gives no partial body.
TEST_F(HttpRuntimeResponses, BodiesOverTheLimitAreNotReadFurther) {
  HttpRuntime small{net::RootCertificates::public_only(), HttpLimits{.max_body_bytes = 1000}};
  server_.answer("/fits", response("200 OK", "", std::string(1000, 'a')));
  server_.answer("/big", response("200 OK", "", std::string(1001, 'b')));
  server_.answer("/big-error", response("500 Internal Server Error", "", std::string(5000, 'c')));

  HttpOutcome fits = run(small, get("/fits"));
  EXPECT_TRUE(fits.body_complete());
  EXPECT_EQ(fits.body.size(), 1000u);

  HttpOutcome big = run(small, get("/big"));
  EXPECT_EQ(big.status, 200);
  EXPECT_EQ(big.failure, "the reply is larger than 1000 bytes");
  EXPECT_TRUE(big.body.empty());

  HttpRequest error_body = get("/big-error");
  // By default the body of a 500 would simply be dropped. Asking for it on failure brings the
  // limit into play for error replies as well.
  error_body.body_wanted = BodyWanted::on_failure;
  HttpOutcome refused = run(small, error_body);
  EXPECT_EQ(refused.status, 500);
  EXPECT_FALSE(refused.body_complete());
}

TEST_F(HttpRuntimeResponses, NowPlayingOverEightMebibytesFailsAsAnUnreadablePayload) {
  StationSettings settings;
  settings.station_origin = server_.origin();
  // 8 MiB is 8388608 bytes. The padding alone is one byte more, and the JSON around it adds
  // another ten.
  const std::string huge = R"({"pad":")" + std::string((8 << 20) + 1, 'v') + R"("})";
  server_.answer("/api/nowplaying/1", response("200 OK", "", huge));
  std::promise<Result<nlohmann::ordered_json>> promise;
  auto future = promise.get_future();
  fetch_now_playing(http_, settings, [&](Result<nlohmann::ordered_json> reply) {
    promise.set_value(std::move(reply));
  });
  ASSERT_EQ(future.wait_for(outcome_guard), std::future_status::ready);
  auto reply = future.get();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Now playing payload is invalid: the reply is larger than 8 MiB");
}

// A proxy named by the environment sees ordinary requests, never one that carries the key.
TEST_F(HttpRuntimeResponses, RequestsWithoutProxyGoStraightToTheServer) {
  CannedHttpServer proxy;
  const std::string target = server_.origin() + "/a";
  server_.answer("/a", response("200 OK", "", "direct"));
  // A client sends a proxy the whole URL as the request target, so the proxy's answer is filed
  // under that and not under "/a".
  proxy.answer(target, response("200 OK", "", "proxied"));
  ::setenv("http_proxy", proxy.origin().c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");

  // The runtime was built before http_proxy was set, so this passes only if the environment is
  // consulted after construction.
  HttpOutcome ordinary = run(http_, get("/a"));
  HttpRequest secret = get("/a");
  secret.use_proxy = false;
  HttpOutcome direct = run(http_, secret);
  ::unsetenv("http_proxy");

  EXPECT_EQ(ordinary.body, "proxied");
  EXPECT_EQ(direct.body, "direct");
  EXPECT_EQ(proxy.requests(), std::vector<std::string>{"GET " + target + " HTTP/1.1"});

  // The real like request must carry the flag tried out above; it is only built here, not sent.
  StationSettings settings;
  settings.like_endpoint = "https://velmora.example/wp-json/vlm-like/v1/likes";
  auto like = like_request(LikeAction::like, settings.like_endpoint, "key", {}, settings);
  ASSERT_TRUE(like) << like.error();
  EXPECT_FALSE(like->use_proxy);
}

TEST_F(HttpRuntimeResponses, StoppedRuntimeDropsLaterRequests) {
  server_.answer("/a", response("200 OK", "", "a"));
  // The second call checks that stopping a stopped runtime does no harm.
  http_.stop();
  http_.stop();
  bool ran = false;
  http_.start(get("/a"), [&](HttpOutcome) { ran = true; });
  // Nothing signals that a request was dropped, so the test gives a wrongly started one time to
  // reach the server or its completion.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace vlm::station
