// The updater facility as the page drives it, against a local TLS server: quitting during a
// check or a download ends the request and joins the workers, and a check that replaces the
// offer while a download runs leaves the old handle refused, not half-used.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "fakes/fake_shell.hpp"
#include "slow_update_server.hpp"
#include "update/updater_facility.hpp"

namespace vlm::shell {
namespace {

using Answer = Result<nlohmann::ordered_json>;
using update::UpdaterFacility;
using update::testing::SlowUpdateServer;

// Work handed to the main thread waits until the test runs it, as the main loop would.
class MainLoopApp : public fakes::FakeApp {
 public:
  void run_on_main(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      posted_.push_back(std::move(task));
    }
    posted_changed_.notify_all();
  }

  // Runs what was posted until `done` holds; false if it does not within 20 s.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::deque<std::function<void()>> tasks;
      {
        std::unique_lock lock(mutex_);
        if (!posted_changed_.wait_until(lock, deadline, [this] { return !posted_.empty(); }))
          return done();
        tasks.swap(posted_);
      }
      for (auto& task : tasks) task();
    }
    return true;
  }

  bool heard(const std::string& kind) const {
    for (const auto& event : events)
      if (event.payload.value("event", "") == kind) return true;
    return false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_changed_;
  std::deque<std::function<void()>> posted_;
};

class UpdaterFacilityTest : public ::testing::Test {
 protected:
  // Starts the facility as the shell does, with a context whose feed is `feed_path`.
  void start(UpdaterFacility& facility, const std::string& feed_path) {
    AppContext context;
    context.updater = {server.url(feed_path), "a-key", "0.1.4", "org.radiovelmora.player"};
    facility.start(context);
  }

  // Sends one operation; the answer lands in the returned slot once the main loop runs it.
  std::shared_ptr<std::optional<Answer>> send(UpdaterFacility& facility, std::string_view operation,
                                              const nlohmann::json& args) {
    auto slot = std::make_shared<std::optional<Answer>>();
    CommandReply reply = [slot](Answer answer) { *slot = std::move(answer); };
    EXPECT_TRUE(facility.handle(app, operation, args, reply));
    return slot;
  }

  Answer wait_for(const std::shared_ptr<std::optional<Answer>>& slot) {
    EXPECT_TRUE(app.run_until([&] { return slot->has_value(); }));
    return slot->has_value() ? **slot : Answer(make_error("no answer"));
  }

  long long offered_rid(UpdaterFacility& facility) {
    const Answer offer = wait_for(send(facility, "check", nlohmann::json::object()));
    EXPECT_TRUE(offer.ok()) << (offer.ok() ? "" : offer.error());
    return offer.ok() ? offer->at("rid").get<long long>() : -1;
  }

  SlowUpdateServer server;
  MainLoopApp app;
};

TEST_F(UpdaterFacilityTest, QuitDuringACheckEndsTheRequest) {
  UpdaterFacility facility;
  start(facility, "/no-answer");
  auto check = send(facility, "check", {{"timeout", 600000}});
  ASSERT_TRUE(server.wait_for_requests("/no-answer", 1));

  facility.stop();  // returns once both workers have ended
  EXPECT_EQ(wait_for(check).error(), "The request was cancelled");
  // Nothing runs after stop: a late command is answered at once.
  auto late = send(facility, "check", nlohmann::json::object());
  ASSERT_TRUE(late->has_value());
  EXPECT_EQ((*late)->error(), "The updater has stopped.");
}

TEST_F(UpdaterFacilityTest, QuitDuringADownloadEndsItUnfinished) {
  server.set_feed(update::testing::feed_offering(server.url("/trickle?piece=512&every=20")));
  UpdaterFacility facility;
  start(facility, "/update.json");
  const long long rid = offered_rid(facility);

  auto download =
      send(facility, "download_and_install", {{"rid", rid}, {"onEvent", "vlm-update-download-1"}});
  ASSERT_TRUE(app.run_until([&] { return app.heard("Progress"); }));
  facility.stop();

  EXPECT_EQ(wait_for(download).error(), "The request was cancelled");
  EXPECT_FALSE(app.heard("Finished"));
}

TEST_F(UpdaterFacilityTest, ACheckDuringADownloadLeavesItsHandleStale) {
  server.set_feed(update::testing::feed_offering(server.url("/held-body?length=4096")));
  UpdaterFacility facility;
  start(facility, "/update.json");
  const long long first = offered_rid(facility);

  auto download = send(facility, "download", {{"rid", first}, {"onEvent", "vlm-update-a"}});
  ASSERT_TRUE(app.run_until([&] { return app.heard("Progress"); }));
  auto second_download = send(facility, "download", {{"rid", first}, {"onEvent", "vlm-update-b"}});
  ASSERT_TRUE(second_download->has_value());
  EXPECT_EQ((*second_download)->error(), update::busy_error);

  // The page loads again and checks while the first download is half-way.
  const long long second = offered_rid(facility);
  EXPECT_NE(second, first);
  server.release_held_body();
  EXPECT_EQ(wait_for(download).error(), update::stale_handle_error);

  auto stale_install = send(facility, "install", {{"rid", first}});
  ASSERT_TRUE(stale_install->has_value());
  EXPECT_EQ((*stale_install)->error(), update::stale_handle_error);
  auto early_install = send(facility, "install", {{"rid", second}});
  ASSERT_TRUE(early_install->has_value());
  EXPECT_EQ((*early_install)->error(), update::not_downloaded_error);
  // The ended job let the new offer's download run.
  const Answer again =
      wait_for(send(facility, "download", {{"rid", second}, {"onEvent", "vlm-update-c"}}));
  EXPECT_TRUE(again.ok()) << (again.ok() ? "" : again.error());
}

}  // namespace
}  // namespace vlm::shell
