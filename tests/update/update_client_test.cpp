// The updater's requests against the demo station over real TLS: the feed check with its
// outcomes, and the download with its progress reports, time limits and memory limits.
#include <gtest/gtest.h>

#include <demo_station_process.hpp>
#include <limits>
#include <thread>

#include "slow_update_server.hpp"
#include "update/update_client.hpp"

namespace vlm::update {
namespace {

const std::string feed_path = "/vlm-player/update.json";

// One station process serves the whole suite; SetUp resets its routes, so a test does not see
// replies another one set.
class UpdateClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { station = new demo::DemoStationProcess(); }
  static void TearDownTestSuite() { delete station; }
  void SetUp() override { station->reset_routes(); }

  UpdaterHttp http() {
    UpdaterHttp http{net::RootCertificates::built_in(), "radio-velmora-updater/test"};
    return http;
  }
  CheckRequest request(std::chrono::milliseconds limit = default_limit) {
    // The keys are spelled out, not taken from build_platform_keys(), so the linux entries in the
    // feeds below match on any build machine. "0.1.4" is the running version.
    return {{station->origin() + feed_path}, "0.1.4", {"linux-x86_64-app", "linux-x86_64"}, limit};
  }
  static std::string feed(const std::string& version, const std::string& key) {
    return R"({"version":")" + version +
           R"(","notes":"Notes.","pub_date":"2026-12-01T10:00:00Z",)" + R"("platforms":{")" + key +
           R"(":{"url":"https://127.0.0.1/x.tar.gz","signature":"c2ln"}}})";
  }

  static inline demo::DemoStationProcess* station = nullptr;
};

// A check has three results: an error, success with an update, or success with nothing. Only a
// version above 0.1.4 is offered, so 0.1.4-rc.1 is not. The row with only a darwin entry fails
// although its version is not newer: a missing entry is an error even when there is nothing to
// install.
TEST_F(UpdateClient, CheckOutcomesTable) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::optional<std::string> offered;  // the offered version; nullopt with `error` empty: none
    std::string error;
  } cases[] = {
      {"newer", 200, feed("v0.1.5", "linux-x86_64"), "0.1.5", ""},
      {"pre-release of the next patch", 200, feed("0.1.5-rc.1", "linux-x86_64-app"), "0.1.5-rc.1",
       ""},
      {"same version", 200, feed("0.1.4", "linux-x86_64"), std::nullopt, ""},
      {"pre-release of the running version", 200, feed("0.1.4-rc.1", "linux-x86_64"), std::nullopt,
       ""},
      {"same version without an entry for this build", 200, feed("0.1.4", "darwin-aarch64"),
       std::nullopt, "The release feed has no download for this platform"},
      {"no content", 204, "", std::nullopt, ""},
      {"failure status", 500, "{}", std::nullopt,
       "Could not fetch a valid release JSON from the remote"},
      {"not JSON", 200, "<html>", std::nullopt, "Invalid release feed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    station->set_route(feed_path, c.status, c.body);
    const auto outcome = check_for_update(http(), request());
    if (!c.error.empty()) {
      ASSERT_FALSE(outcome.ok());
      EXPECT_TRUE(outcome.error().starts_with(c.error)) << outcome.error();
      continue;
    }
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    // ok() says the check worked, has_value() that it found an update. This must be an ASSERT,
    // since the lines below dereference the optional.
    ASSERT_EQ(outcome->has_value(), c.offered.has_value());
    if (c.offered) {
      EXPECT_EQ((*outcome)->version.to_string(), *c.offered);
      EXPECT_EQ((*outcome)->current_version, "0.1.4");
      EXPECT_EQ((*outcome)->body, "Notes.");
      EXPECT_EQ((*outcome)->date, "2026-12-01T10:00:00Z");
    }
  }
}

TEST_F(UpdateClient, HugeFeedIsRefusedWithoutReadingItAll) {
  // 64 MiB against a limit of 1 MiB. The message is the same one parse_release_feed gives for text
  // that is too long.
  station->set_route_huge(feed_path, 200, 64ull << 20, "application/json");
  const auto outcome = check_for_update(http(), request());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "Invalid release feed: larger than 1 MiB");
}

TEST_F(UpdateClient, InsecureAddressIsRefusedBeforeAnyRequest) {
  auto insecure = request();
  // Any attempt to connect would end in a different error from the one expected below.
  insecure.endpoints = {"http://127.0.0.1:1/vlm-player/update.json"};
  const auto outcome = check_for_update(http(), insecure);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), insecure_endpoint_error);
}

TEST_F(UpdateClient, CheckGivesUpAtItsLimit) {
  station->set_route_hang(feed_path);
  const auto outcome = check_for_update(http(), request(std::chrono::milliseconds(700)));
  ASSERT_FALSE(outcome.ok());
  EXPECT_NE(outcome.error().find("timed out"), std::string::npos) << outcome.error();
}

// Notes the order of progress calls, folding runs of Progress into one so that the number of
// chunks does not matter. The callbacks hold `this`, so the object must stay in place until the
// download returns.
struct Recorded {
  std::vector<std::string> events;
  std::optional<std::uint64_t> length;
  std::uint64_t received = 0;
  DownloadProgress listener() {
    return {[this](std::optional<std::uint64_t> n) {
              events.push_back("Started");
              length = n;
            },
            [this](std::size_t n) {
              // back() needs a non-empty list, so this relies on Started coming before the first
              // chunk.
              if (events.back() != "Progress") events.push_back("Progress");
              received += n;
            },
            [this] { events.push_back("Finished"); }};
  }
};

TEST_F(UpdateClient, DownloadReportsStartedProgressFinished) {
  std::string archive(300'000, '\0');
  // Multiplying by the odd number 7 runs through all 256 byte values before repeating, so zero
  // bytes and high bytes must survive the transfer.
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<char>(i * 7);
  station->set_route_bytes("/vlm-player/build.tar.gz", 200, archive);
  Recorded seen;
  const auto bytes =
      download_update(http(), {station->origin() + "/vlm-player/build.tar.gz"}, seen.listener());
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(*bytes, archive);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"Started", "Progress", "Finished"}));
  // An empty optional compares unequal, so this also demands that the length was announced.
  EXPECT_EQ(seen.length, archive.size());
  EXPECT_EQ(seen.received, archive.size());
}

TEST_F(UpdateClient, DownloadFailuresTable) {
  station->set_route("/vlm-player/missing.tar.gz", 404, "gone");
  station->set_route_hang("/vlm-player/hang.tar.gz");
  station->set_route_huge("/vlm-player/huge.tar.gz", 200, 5ull << 20);
  struct Case {
    const char* path;
    std::uint64_t max_bytes;
    const char* error;
  } cases[] = {
      {"/vlm-player/missing.tar.gz", max_download_bytes,
       "Download request failed with status: 404 Not Found"},
      {"/vlm-player/hang.tar.gz", max_download_bytes,
       "The download stalled: nothing arrived for 1500 ms"},
      {"/vlm-player/huge.tar.gz", 1 << 20, "The download is larger than the updater accepts"},
  };
  for (const auto& c : cases) {
    Recorded seen;
    // The 1500 ms idle limit is part of the expected text for the hanging route, so change both
    // together.
    DownloadRequest request{station->origin() + c.path, std::chrono::milliseconds(1500),
                            c.max_bytes};
    const auto bytes = download_update(http(), request, seen.listener());
    ASSERT_FALSE(bytes.ok()) << c.path;
    EXPECT_EQ(bytes.error(), c.error) << c.path;
    // A failure may come before Started, leaving no events, or after some progress; either is fine
    // as long as Finished is missing.
    EXPECT_TRUE(seen.events.empty() || seen.events.back() != "Finished") << c.path;
  }
}

// A body declared too large for memory (but under the caller's cap) ends the transfer with an
// error instead of ending the process.
TEST_F(UpdateClient, DownloadThatCannotFitInMemoryFailsCleanly) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The nested
// #if keeps compilers without __has_feature from having to parse its call.
#define VLM_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VLM_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer reports an impossible allocation instead of throwing";
#endif
  station->set_route_huge("/vlm-player/endless.tar.gz", 200, 1ull << 60);
  Recorded seen;
  DownloadRequest request{station->origin() + "/vlm-player/endless.tar.gz"};
  // With the cap at its maximum the size check cannot refuse the 2^60 bytes first, so the error
  // must come from the failed allocation.
  request.max_bytes = std::numeric_limits<std::uint64_t>::max();
  const auto bytes = download_update(http(), request, seen.listener());
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), out_of_memory_error);
  // Memory trouble has to surface before Started is reported.
  EXPECT_TRUE(seen.events.empty());
}

// Bodies that keep moving, but too slowly or for too long, or past the cap without declaring a
// length: each ends with its own sentence and never reports "Finished".
TEST_F(UpdateClient, TricklingDownloadsEndAtTheirLimits) {
  testing::SlowUpdateServer slow;
  // Each row leaves one limit to trip. The first sends 4096 bytes every 20 ms, about 200 KB a
  // second, so neither silence nor the speed floor ends it. The second sends about 20 bytes a
  // second, with gaps far shorter than the 1000 ms idle limit. The third, with the floor at 0,
  // reaches 65536 bytes with its fourth piece and passes the cap with the fifth.
  struct Case {
    const char* name;
    std::string path;
    std::chrono::milliseconds total_limit;
    std::uint64_t min_bytes_per_second;
    std::uint64_t max_bytes;
    std::string error;  // what the error starts with
  } cases[] = {
      {"moving, past the whole-request limit", "/trickle?piece=4096&every=20",
       std::chrono::milliseconds(1500), 1024, max_download_bytes,
       std::string(download_too_long_error) + "1500 ms"},
      {"below the speed floor", "/trickle?piece=1&every=50", download_total_limit, 1024,
       max_download_bytes, "The download is too slow: less than 1024 bytes arrived in 1000 ms"},
      {"past the cap without a length", "/trickle?piece=16384&every=1", download_total_limit, 0,
       64 * 1024, "The download is larger than the updater accepts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded seen;
    DownloadRequest request{slow.url(c.path), std::chrono::milliseconds(1000), c.max_bytes,
                            c.total_limit, c.min_bytes_per_second};
    const auto bytes = download_update(http(), request, seen.listener());
    ASSERT_FALSE(bytes.ok());
    EXPECT_TRUE(bytes.error().starts_with(c.error)) << bytes.error();
    EXPECT_TRUE(seen.events.empty() || seen.events.back() != "Finished");
  }
}

// The idle limit counts silence, not the whole download: an endless stream that keeps
// delivering runs well past it until the caller stops it.
TEST_F(UpdateClient, SteadyDownloadOutlastsTheIdleLimit) {
  std::atomic<bool> stop{false};
  UpdaterHttp stoppable = http();
  stoppable.cancelled = &stop;
  std::thread stopper([&] {
    // Three times the idle limit of 1000 ms, so an idle limit that counted total time would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    stop = true;
  });
  Recorded seen;
  const auto started = std::chrono::steady_clock::now();
  const auto bytes = download_update(
      stoppable,
      {station->origin() + "/listen/radio_velmora/vlm.mp3", std::chrono::milliseconds(1000)},
      seen.listener());
  // Join before the first ASSERT: it returns from the test on failure, and destroying a joinable
  // std::thread ends the process.
  stopper.join();
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "The request was cancelled");
  // The clock starts after the thread does, so slightly less than 3000 ms can be measured; the
  // bound leaves 100 ms for that.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
  EXPECT_GT(seen.received, 0u);
}

}  // namespace
}  // namespace vlm::update
