// How long quitting takes while the updater works: stop() during a check that gets no answer,
// and during a download that trickles. Prints the median and the slowest of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_shell.hpp"
#include "slow_update_server.hpp"
#include "update/updater_facility.hpp"

namespace {

using namespace vlm;
using Clock = std::chrono::steady_clock;

// Progress events arrive on the worker (FakeApp runs posted work at once): count them.
class CountingApp : public fakes::FakeApp {
 public:
  void run_on_main(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    task();
  }
  std::mutex mutex;
};

// Starts the facility as the shell does, with a context whose feed is `feed`.
void start(update::UpdaterFacility& facility, std::string feed) {
  shell::AppContext context;
  context.updater = {std::move(feed), "a-key", "0.1.4", "org.radiovelmora.player"};
  facility.start(context);
}

double stop_ms(update::UpdaterFacility& facility) {
  const auto began = Clock::now();
  facility.stop();
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

void report(const char* what, std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  std::printf("%-34s rounds %zu  median %7.1f ms  slowest %7.1f ms\n", what, figures.size(),
              figures[figures.size() / 2], figures.back());
}

}  // namespace

int main() {
  constexpr int rounds = 10;
  update::testing::SlowUpdateServer server;
  server.set_feed(update::testing::feed_offering(server.url("/trickle?piece=512&every=20")));

  std::vector<double> during_check;
  for (int round = 1; round <= rounds; ++round) {
    CountingApp app;
    update::UpdaterFacility facility;
    start(facility, server.url("/no-answer"));
    shell::CommandReply reply = [](Result<nlohmann::ordered_json>) {};
    facility.handle(app, "check", {{"timeout", 600000}}, reply);
    server.wait_for_requests("/no-answer", round);
    during_check.push_back(stop_ms(facility));
    server.answer_held_requests();
  }

  std::vector<double> during_download;
  for (int round = 1; round <= rounds; ++round) {
    CountingApp app;
    update::UpdaterFacility facility;
    start(facility, server.url("/update.json"));
    auto offered = std::make_shared<std::promise<long long>>();
    shell::CommandReply on_offer = [offered](Result<nlohmann::ordered_json> offer) {
      offered->set_value(offer.ok() && offer->is_object() ? offer->at("rid").get<long long>() : -1);
    };
    facility.handle(app, "check", nlohmann::json::object(), on_offer);
    const long long rid = offered->get_future().get();
    if (rid < 0) {
      std::fprintf(stderr, "the check offered nothing\n");
      return 1;
    }
    shell::CommandReply done = [](Result<nlohmann::ordered_json>) {};
    facility.handle(app, "download_and_install", {{"rid", rid}, {"onEvent", "vlm-update-bench"}},
                    done);
    server.wait_for_requests("/trickle", round);
    during_download.push_back(stop_ms(facility));
  }

  report("quit during a check (no answer)", during_check);
  report("quit during a trickling download", during_download);
  return 0;
}
