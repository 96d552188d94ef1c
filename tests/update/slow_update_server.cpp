/*
 * Answers update requests slowly or not until told, so a test controls when each reply moves.
 * Handlers run on httplib's threads while the test calls in from its own, so the feed text,
 * request counts and release flags share one mutex, and one condition variable wakes the waiters
 * on either side. The constructor adds the routes, binds the port and then starts the listener.
 * The destructor raises the stop flag first, because a handler still waiting would keep the
 * listener from ending.
 */
#include "slow_update_server.hpp"

#include <httplib.h>

#include <csignal>
#include <stdexcept>

#include "update/update_client.hpp"

namespace vlm::update::testing {

namespace {

std::size_t number_param(const httplib::Request& req, const char* name, std::size_t fallback) {
  return req.has_param(name) ? std::stoull(req.get_param_value(name)) : fallback;
}

}  // namespace

SlowUpdateServer::SlowUpdateServer()
    : server_(std::make_unique<httplib::SSLServer>(VLM_DEMO_TLS_DIR "/server.pem",
                                                   VLM_DEMO_TLS_DIR "/server.key")) {
  // A client that leaves mid-body must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  if (!server_->is_valid()) throw std::runtime_error("cannot load the demo certificate");

  server_->Get("/update.json", [this](const httplib::Request& req, httplib::Response& res) {
    // seen() locks the mutex itself, and std::mutex is not recursive, so it must run before the
    // lock here.
    seen(req.path);
    std::lock_guard lock(mutex_);
    res.set_content(feed_, "application/json");
  });
  server_->Get("/trickle", [this](const httplib::Request& req, httplib::Response& res) {
    seen(req.path);
    const std::string piece(number_param(req, "piece", 1), 'v');
    const auto every = std::chrono::milliseconds(number_param(req, "every", 50));
    // The provider runs after this handler has returned, so it holds copies of `piece` and
    // `every`. It never marks the body as done; it ends when the server stops or a write fails.
    res.set_chunked_content_provider(
        "application/octet-stream", [this, piece, every](std::size_t, httplib::DataSink& sink) {
          return pause(every) && sink.write(piece.data(), piece.size());
        });
  });
  server_->Get("/held-body", [this](const httplib::Request& req, httplib::Response& res) {
    seen(req.path);
    const std::size_t length = number_param(req, "length", 4096);
    res.set_content_provider(
        length, "application/octet-stream",
        [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // With length 4096 the first call sends min(4096, 1024 - 0) = 1024 bytes; the next
          // starts at offset 1024, waits, then sends the other 3072. A body of at most 1 KiB is
          // not held.
          if (offset >= 1024 && !wait_for_release()) return false;
          const std::string bytes(
              offset < 1024 ? std::min<std::size_t>(length, 1024 - offset) : length, 'h');
          return sink.write(bytes.data(), bytes.size());
        });
  });
  server_->Get("/no-answer", [this](const httplib::Request& req, httplib::Response& res) {
    seen(req.path);
    std::unique_lock lock(mutex_);
    // Waiting for a change from this value, not for a flag, means one release does not open the
    // route for later requests.
    const int round = answer_round_;
    changed_.wait(lock, [&] { return stopping_ || answer_round_ != round; });
    res.status = 503;
  });

  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  listener_ = std::thread([this] { server_->listen_after_bind(); });
}

SlowUpdateServer::~SlowUpdateServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  listener_.join();
}

std::string SlowUpdateServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void SlowUpdateServer::set_feed(std::string feed) {
  std::lock_guard lock(mutex_);
  feed_ = std::move(feed);
}

void SlowUpdateServer::release_held_body() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

void SlowUpdateServer::answer_held_requests() {
  {
    std::lock_guard lock(mutex_);
    ++answer_round_;
  }
  changed_.notify_all();
}

bool SlowUpdateServer::wait_for_requests(const std::string& path, int count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(20),
                           [&] { return requests_[path] >= count; });
}

void SlowUpdateServer::seen(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    ++requests_[path];
  }
  changed_.notify_all();
}

bool SlowUpdateServer::pause(std::chrono::milliseconds span) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, span, [this] { return stopping_; });
}

bool SlowUpdateServer::wait_for_release() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return released_ || stopping_; });
  return !stopping_;
}

// Each key of this build gets the same entry. The URL is pasted in unescaped, so it must hold no
// quotes or backslashes.
std::string feed_offering(const std::string& archive_url) {
  std::string platforms;
  for (const std::string& key : build_platform_keys()) {
    if (!platforms.empty()) platforms += ",";
    platforms += R"(")" + key + R"(":{"url":")" + archive_url + R"(","signature":"c2ln"})";
  }
  return R"({"version":"9.9.9","notes":"Notes.","platforms":{)" + platforms + "}}";
}

}  // namespace vlm::update::testing
