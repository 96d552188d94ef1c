#pragma once
// A TLS server on 127.0.0.1 (demo certificate) for the updater's slow cases: a feed, a body
// that trickles, a body held half-way until released, and a request never answered. It counts
// the requests it has received, so a test can wait until one is in flight.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace vlm::update::testing {

class SlowUpdateServer {
 public:
  SlowUpdateServer();
  // Ends every held or trickling answer, then the server.
  ~SlowUpdateServer();
  SlowUpdateServer(const SlowUpdateServer&) = delete;
  SlowUpdateServer& operator=(const SlowUpdateServer&) = delete;

  // "https://127.0.0.1:<port><path>". Paths:
  //   /update.json                       the feed given to set_feed
  //   /trickle?piece=N&every=MS          endless chunked body, N bytes every MS
  //   /held-body?length=N                Content-Length N; the first KiB, then the rest once
  //                                      release_held_body() is called
  //   /no-answer                         reads the request, answers 503 only once
  //                                      answer_held_requests() is called
  std::string url(const std::string& path) const;
  void set_feed(std::string feed);
  void release_held_body();
  void answer_held_requests();
  // Waits until `count` requests to `path` have arrived in all; false after 20 s.
  bool wait_for_requests(const std::string& path, int count);

 private:
  void seen(const std::string& path);
  // Sleeps for `span` unless the server stops first; false once it stops.
  bool pause(std::chrono::milliseconds span);
  bool wait_for_release();

  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string feed_;
  bool released_ = false;
  int answer_round_ = 0;
  bool stopping_ = false;
  std::map<std::string, int> requests_;
  std::thread listener_;
};

// The feed of a newer build (9.9.9) whose entry for this build points at `archive_url`.
std::string feed_offering(const std::string& archive_url);

}  // namespace vlm::update::testing
