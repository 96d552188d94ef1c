#include "station/http_runtime.hpp"

#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "net/curl_setup.hpp"

namespace vlm::station {

namespace {

constexpr int idle_poll_ms = 60'000;
// After a failed poll the loop waits this long before it tries again, instead of spinning.
constexpr int failed_poll_pause_ms = 100;

std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

bool is_success(long status) { return status >= 200 && status <= 299; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool has_value_after_colon(std::string_view line) {
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  return line.find_first_not_of(" \t\r\n", colon + 1) != std::string_view::npos;
}

// Why the body callback stopped a transfer.
enum class BodyStop { none, too_large, out_of_memory };

// One request in flight, from its easy handle to its completion.
struct Transfer {
  HttpRequest request;
  HttpRuntime::Completion done;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  char error_text[CURL_ERROR_SIZE] = {};
  std::string body;
  std::size_t max_body_bytes = 0;
  BodyStop body_stop = BodyStop::none;
  std::optional<long> final_status;
  bool block_has_location = false;
  bool dropped_after_headers = false;

  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(header_list);
  }

  std::string describe(CURLcode code) const {
    if (error_text[0] != '\0') return error_text;
    return curl_easy_strerror(code);
  }
};

// Sees every header line of every response, redirects and interim responses included. At the
// end of the final response's headers it decides whether the body is wanted; if not, the
// transfer stops there, so a body that is huge or never ends is not waited for.
size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (transfer->final_status) return length;  // trailers after the body

  std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    transfer->block_has_location = false;
  } else if (starts_with_ignoring_case(line, "location:")) {
    transfer->block_has_location = has_value_after_colon(line);
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return length;  // interim response; the real one follows
    const bool followed = transfer->request.follow_redirects && status >= 300 && status <= 399 &&
                          transfer->block_has_location;
    if (followed) return length;  // libcurl goes on to the new location
    transfer->final_status = status;
    const bool wanted =
        (transfer->request.body_wanted == BodyWanted::on_success) == is_success(status);
    if (!wanted) {
      transfer->dropped_after_headers = true;
      return 0;  // a short count makes libcurl abort the transfer
    }
  }
  return length;
}

// Nothing may unwind through libcurl's C frames: a body over the limit, or one that memory
// cannot hold, stops the transfer (a short count) and is reported by outcome_of.
size_t on_body_data(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (length > transfer->max_body_bytes - transfer->body.size()) {
    transfer->body_stop = BodyStop::too_large;
    return 0;
  }
  try {
    transfer->body.append(data, length);
  } catch (const std::bad_alloc&) {
    transfer->body_stop = BodyStop::out_of_memory;
    return 0;
  } catch (const std::length_error&) {
    transfer->body_stop = BodyStop::out_of_memory;
    return 0;
  }
  return length;
}

// Every option of a new default client. Returns the first option that could not be set.
std::optional<std::string> configure(Transfer& t, const net::RootCertificates& roots,
                                     const HttpLimits& limits) {
  const HttpRequest& request = t.request;
  net::RequestSetup setup;
  setup.url = request.url.c_str();
  setup.roots = &roots;
  setup.error_text = t.error_text;
  setup.follow_redirects = request.follow_redirects;
  setup.use_proxy = request.use_proxy;
  // No limit on a whole request; only a transfer that stalls ends. While connecting nothing
  // arrives for the program, so the connect phase gets the stall limit as a whole.
  setup.limits.connect = limits.stall_limit;
  setup.limits.stall = limits.stall_limit;
  setup.callbacks = {on_header_line, on_body_data, nullptr, &t};
  for (const std::string& header : request.headers) {
    curl_slist* grown = curl_slist_append(t.header_list, header.c_str());
    if (grown == nullptr) return std::string("could not set up the request headers");
    t.header_list = grown;
  }
  setup.headers = t.header_list;
  if (request.method != "GET") setup.method = request.method.c_str();
  if (request.body) setup.body = &*request.body;

  return net::configure_request(t.easy, setup);
}

HttpOutcome outcome_of(const Transfer& t, CURLcode code) {
  HttpOutcome outcome;
  if (t.dropped_after_headers) {
    outcome.status = t.final_status;
    return outcome;
  }
  if (t.body_stop != BodyStop::none) {
    outcome.status = t.final_status;
    outcome.failure = t.body_stop == BodyStop::too_large
                          ? "the reply is larger than " + size_text(t.max_body_bytes)
                          : std::string("there is not enough memory for the reply");
    return outcome;
  }
  std::optional<long> status = t.final_status;
  if (!status && code == CURLE_OK) {
    long reported = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reported);
    if (reported != 0) status = reported;
  }
  outcome.status = status;
  if (code != CURLE_OK) {
    outcome.failure = t.describe(code);
  } else if (!status) {
    outcome.failure = "no HTTP response was received";
  } else {
    outcome.body = t.body;
  }
  return outcome;
}

void run_completion(const HttpRuntime::Completion& done, HttpOutcome outcome) {
  try {
    done(std::move(outcome));
  } catch (...) {
    // A completion's own failure must not end the runtime for every other request.
  }
}

}  // namespace

struct HttpRuntime::Impl {
  net::RootCertificates roots;
  HttpLimits limits;
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> queued;       // guarded by mutex
  bool stopping = false;                              // guarded by mutex
  std::map<CURL*, std::unique_ptr<Transfer>> active;  // runtime thread only
  std::thread thread;
  std::mutex stop_mutex;  // one stop() at a time
  bool stopped = false;   // guarded by stop_mutex

  Impl(net::RootCertificates r, HttpLimits l) : roots(std::move(r)), limits(l) {}

  void run() {
    while (true) {
      if (!take_queued()) break;
      int running = 0;
      const CURLMcode performed = curl_multi_perform(multi, &running);
      if (performed != CURLM_OK) {
        fail_all_active(std::string("the HTTP runtime failed: ") + curl_multi_strerror(performed));
      }
      finish_done_transfers();
      const CURLMcode polled = curl_multi_poll(multi, nullptr, 0, idle_poll_ms, nullptr);
      if (polled != CURLM_OK) {
        std::this_thread::sleep_for(std::chrono::milliseconds(failed_poll_pause_ms));
      }
    }
  }

  // The multi handle itself failed: every transfer in it ends with that failure, so that no
  // caller waits for a reply that will never come.
  void fail_all_active(const std::string& why) {
    auto failing = std::move(active);
    active.clear();
    for (auto& [easy, transfer] : failing) {
      curl_multi_remove_handle(multi, easy);
      Completion done = std::move(transfer->done);
      transfer.reset();
      HttpOutcome outcome;
      outcome.failure = why;
      run_completion(done, std::move(outcome));
    }
  }

  std::size_t active_of_kind(const std::string& kind) const {
    std::size_t count = 0;
    for (const auto& [easy, transfer] : active) {
      const auto& limit = transfer->request.in_flight_limit;
      if (limit && limit->kind == kind) ++count;
    }
    return count;
  }

  // Adds the newly started requests to the multi handle; false once the runtime stops.
  bool take_queued() {
    std::deque<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(mutex);
      if (stopping) return false;
      incoming.swap(queued);
    }
    for (auto& transfer : incoming) begin(std::move(transfer));
    return true;
  }

  void begin(std::unique_ptr<Transfer> transfer) {
    if (const auto& limit = transfer->request.in_flight_limit) {
      const std::size_t waiting = active_of_kind(limit->kind);
      if (waiting >= limit->at_most) {
        return fail_before_start(
            *transfer,
            std::to_string(waiting) + " earlier requests are still waiting for an answer");
      }
    }
    transfer->max_body_bytes = limits.max_body_bytes;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      return fail_before_start(*transfer, "could not create an HTTP transfer");
    }
    if (auto failed = configure(*transfer, roots, limits)) {
      return fail_before_start(*transfer, *failed);
    }
    CURLMcode added = curl_multi_add_handle(multi, transfer->easy);
    if (added != CURLM_OK) {
      return fail_before_start(
          *transfer, std::string("could not start the request: ") + curl_multi_strerror(added));
    }
    CURL* key = transfer->easy;
    active.emplace(key, std::move(transfer));
  }

  static void fail_before_start(Transfer& transfer, std::string why) {
    HttpOutcome outcome;
    outcome.failure = std::move(why);
    run_completion(transfer.done, std::move(outcome));
  }

  void finish_done_transfers() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = active.find(message->easy_handle);
      if (found == active.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      active.erase(found);
      HttpOutcome outcome = outcome_of(*transfer, message->data.result);
      curl_multi_remove_handle(multi, transfer->easy);
      Completion done = std::move(transfer->done);
      transfer.reset();  // closes the connection before the completion runs
      run_completion(done, std::move(outcome));
    }
  }
};

HttpRuntime::HttpRuntime() : HttpRuntime(net::RootCertificates::built_in()) {}

HttpRuntime::HttpRuntime(net::RootCertificates roots, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(roots), limits)) {
  if (limits.stall_limit.count() <= 0 || limits.max_body_bytes == 0) {
    throw std::invalid_argument("The HTTP runtime's limits must be positive.");
  }
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    throw std::runtime_error("The HTTP client library could not be initialised.");
  }
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) {
    curl_global_cleanup();
    throw std::runtime_error("The HTTP runtime could not be created.");
  }
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

HttpRuntime::~HttpRuntime() {
  stop();
  curl_multi_cleanup(impl_->multi);
  curl_global_cleanup();
}

void HttpRuntime::stop() {
  std::lock_guard stop_lock(impl_->stop_mutex);
  if (impl_->stopped) return;
  impl_->stopped = true;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->thread.join();
  // Whatever is still in flight (a request that hangs) is dropped without its completion:
  // nobody is left to hear it.
  for (auto& [easy, transfer] : impl_->active) curl_multi_remove_handle(impl_->multi, easy);
  impl_->active.clear();
  std::lock_guard lock(impl_->mutex);
  impl_->queued.clear();
}

void HttpRuntime::start(HttpRequest request, Completion done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;  // dropped, as stop() promises
    impl_->queued.push_back(std::move(transfer));
  }
  curl_multi_wakeup(impl_->multi);
}

}  // namespace vlm::station
