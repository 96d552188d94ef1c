/*
 * Asks the feed addresses for a newer version and downloads the chosen archive into memory, both
 * over libcurl. Each request has one Transfer, which configure hands to the callbacks; they
 * collect the body, enforce limits and set a flag when they stop the transfer. perform drives the
 * request, and the caller then reads those flags before the libcurl code, because the code alone
 * cannot tell which limit was hit. The cancel flag in UpdaterHttp is polled during transfers.
 */
#include "update/update_client.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>

#include "net/curl_setup.hpp"
#include "net/reason_phrase.hpp"

namespace vlm::update {

namespace {

using Clock = std::chrono::steady_clock;
using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// One transfer's state, shared with libcurl's callbacks.
struct Transfer {
  // Not owned, and must be set before configure and perform, which read through it without a
  // check.
  const UpdaterHttp* http = nullptr;
  std::string body;
  std::uint64_t max_body = 0;
  bool too_large = false;
  bool out_of_memory = false;
  // Tells a transfer ended on purpose over a failure status from a real write error; both make
  // libcurl report an error code.
  bool stopped_by_status = false;
  bool idle_timeout = false;
  // Without a value, as in the feed check, the transfer has no idle test.
  std::optional<std::chrono::milliseconds> idle_limit;
  // Starts at construction, so the idle limit also covers the wait for the first header.
  Clock::time_point last_byte = Clock::now();
  // The speed floor: at least `floor_bytes` in each idle limit from the first response byte on.
  std::uint64_t floor_bytes = 0;
  bool too_slow = false;
  // Set by the first header line, and so also the sign that a response has begun.
  std::optional<Clock::time_point> window_start;
  std::uint64_t window_received = 0;
  const DownloadProgress* progress = nullptr;
  // True once a first body piece with a success status has been seen; it stays false for an empty
  // body.
  bool started = false;
  CURL* easy = nullptr;
  char error_text[CURL_ERROR_SIZE] = {};

  // Gives 0 while no response has arrived.
  long status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
};

size_t on_header(char*, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // Headers count as activity, so a server that sends them slowly does not trip the idle limit
  // between lines.
  t->last_byte = Clock::now();
  if (!t->window_start) t->window_start = t->last_byte;
  return size * count;
}

// Takes one piece of the body; returns how much of it was taken (less ends the transfer).
size_t keep_body(Transfer& t, const char* data, size_t length) {
  const long status = t.status();
  if (status < 200 || status > 299) {
    t.stopped_by_status = true;  // the body of a failure is not wanted
    return 0;
  }
  // Runs once, at the first piece: the declared length is checked and reserved before any data is
  // stored. libcurl gives -1 when the length is unknown, and the listener then gets no value.
  if (!t.started) {
    t.started = true;
    curl_off_t declared = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared > 0 && static_cast<std::uint64_t>(declared) > t.max_body) {
      t.too_large = true;
      return 0;
    }
    // One allocation for a declared length; a length that cannot be had ends here.
    if (declared > 0) t.body.reserve(static_cast<std::size_t>(declared));
    if (t.progress && t.progress->started)
      t.progress->started(declared >= 0 ? std::optional<std::uint64_t>(declared) : std::nullopt);
  }
  // Needed even after the declared length has passed, since that length may be missing.
  if (t.body.size() + length > t.max_body) {
    t.too_large = true;
    return 0;
  }
  // The body grows before the listener is told, so a reported chunk is already stored.
  t.body.append(data, length);
  if (t.progress && t.progress->chunk) t.progress->chunk(length);
  return length;
}

// No exception may unwind through libcurl: a body (or a listener) that runs out of memory
// ends the transfer with an error instead.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->last_byte = Clock::now();
  try {
    return keep_body(*t, data, size * count);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  t->out_of_memory = true;
  // Swapping with an empty string gives the memory back, whereas clear() could keep the capacity.
  // The flag is what failure_text and the feed check use to name the cause.
  std::string().swap(t->body);
  return 0;
}

// A non-zero return makes libcurl abort. Each limit sets its own flag first; the cancel case needs
// none, because the cancel flag itself can be read again later.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->http->cancelled && t->http->cancelled->load()) return 1;
  const auto now = Clock::now();
  if (t->idle_limit && now - t->last_byte > *t->idle_limit) {
    t->idle_timeout = true;
    return 1;
  }
  // The idle limit doubles as the window length, so a floor above 0 requires `idle_limit` to be
  // set, as download_update does.
  if (t->floor_bytes > 0 && t->window_start && now - *t->window_start >= *t->idle_limit) {
    const auto total = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
    // Windows follow one another and do not slide. With a 10000 ms limit and a floor of 5000
    // bytes, 8000 bytes after the first window pass, and the next window must then bring the total
    // to at least 13000.
    if (total - t->window_received < t->floor_bytes) {
      t->too_slow = true;
      return 1;
    }
    t->window_start = now;
    t->window_received = total;
  }
  return 0;
}

// Sets every option of one updater request. Returns false when libcurl refuses one.
bool configure(Transfer& t, const std::string& url, const char* accept, const char* redirect_to,
               net::TimeLimits limits, HeaderList& headers) {
  // The caller owns the list through `headers` and keeps it until the transfer is over, because
  // libcurl does not copy it.
  headers.reset(curl_slist_append(nullptr, (std::string("Accept: ") + accept).c_str()));
  if (!headers) return false;
  net::RequestSetup setup;
  setup.url = url.c_str();
  setup.roots = &t.http->roots;
  setup.error_text = t.error_text;
  setup.redirect_protocols = redirect_to;
  setup.user_agent = t.http->user_agent.c_str();
  setup.headers = headers.get();
  setup.limits = limits;
  setup.callbacks = {on_header, on_body, on_progress, &t};
  return !net::configure_request(t.easy, setup);
}

// curl_easy_perform, but one that notices the cancel flag within `cancel_check` even while
// libcurl waits for a silent peer (its own waits last up to a second).
constexpr std::chrono::milliseconds cancel_check{50};

CURLcode perform(Transfer& t) {
  using Multi = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
  Multi multi(curl_multi_init(), curl_multi_cleanup);
  if (!multi || curl_multi_add_handle(multi.get(), t.easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  // This value stands when the loop ends through the cancel flag, so a cancelled request is
  // reported as a failure even though libcurl never finished it.
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    // No running transfer means that the result is waiting in the message queue, the one place
    // where the multi interface reports it.
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == t.easy)
          code = message->data.result;
      break;
    }
    if (t.http->cancelled && t.http->cancelled->load()) break;
    // Returns early when there is network activity, and otherwise after 50 ms, so that the cancel
    // flag is looked at again.
    if (curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(cancel_check.count()), nullptr) !=
        CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  // The handle has to leave the multi handle before either is cleaned up; the caller still reads
  // the status from it afterwards.
  curl_multi_remove_handle(multi.get(), t.easy);
  return code;
}

// The flags come first because libcurl's own text would only speak of an aborted callback or a
// failed write. libcurl's detailed message is preferred to the general one for the code when it is
// not empty.
std::string failure_text(const Transfer& t, CURLcode code) {
  if (t.out_of_memory) return std::string(out_of_memory_error);
  if (t.idle_timeout)
    return "The download stalled: nothing arrived for " + std::to_string(t.idle_limit->count()) +
           " ms";
  if (t.too_slow)
    return "The download is too slow: less than " + std::to_string(t.floor_bytes) +
           " bytes arrived in " + std::to_string(t.idle_limit->count()) + " ms";
  if (t.http->cancelled && t.http->cancelled->load()) return "The request was cancelled";
  return t.error_text[0] ? std::string(t.error_text) : std::string(curl_easy_strerror(code));
}

}  // namespace

// An empty list passes; check_for_update then makes no request and ends with `no_release_error`.
Status check_endpoints(const std::vector<std::string>& endpoints) {
  for (const std::string& endpoint : endpoints)
    if (!endpoint.starts_with("https://")) return make_error(std::string(insecure_endpoint_error));
  return Status::success();
}

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterHttp& http,
                                                    const CheckRequest& request) {
  // The whole list is checked before the first request, so one address without https stops the
  // check even if an earlier one would have answered.
  if (Status secure = check_endpoints(request.endpoints); !secure) return Error{secure.error()};
  std::optional<std::string> kept_error;
  std::optional<ReleaseFeed> feed;
  for (const std::string& endpoint : request.endpoints) {
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return make_error("Could not start an HTTP request");
    Transfer t;
    t.http = &http;
    t.easy = easy.get();
    t.max_body = max_feed_bytes;
    HeaderList headers(nullptr, curl_slist_free_all);
    // The feed stays on https, also through redirects.
    if (!configure(t, endpoint, "application/json", "https",
                   {.connect = request.limit, .total = request.limit, .stall = std::nullopt},
                   headers))
      return make_error("Could not set up the update request");

    const CURLcode code = perform(t);
    const long status = t.status();
    // An oversized feed ends the check and does not move on to the next address, as does a feed
    // that cannot be parsed.
    if (t.too_large) return make_error("Invalid release feed: larger than 1 MiB");
    if (t.out_of_memory) return make_error(std::string(out_of_memory_error));
    // A transfer stopped over its status also has an error code, but belongs to the status tests
    // below.
    if (code != CURLE_OK && !t.stopped_by_status) {
      // Keeps the latest transport error. A later address that answers with a failure status
      // leaves it in place, so it is still what the caller sees if no feed is found.
      kept_error = failure_text(t, code);
      continue;
    }
    // Status 204 is a full answer, "no update", and later addresses are not asked.
    if (status == 204) return std::optional<UpdateOffer>();
    if (status < 200 || status > 299) continue;  // a failure status: try the next address
    auto parsed = parse_release_feed(t.body);
    if (!parsed) return Error{parsed.error()};
    feed = std::move(*parsed);
    break;
  }
  if (!feed) return make_error(kept_error ? *kept_error : std::string(no_release_error));

  // Comes before the version comparison, so a feed without an entry for this platform is an error
  // even when its version is not newer.
  auto download = select_download(*feed, request.platform_keys);
  if (!download) return Error{download.error()};
  auto current = parse_version(request.current_version);
  if (!current) return Error{current.error()};
  // Equal and older versions give no offer. The build part takes part in the order, so "1.2.3+2"
  // is offered to "1.2.3+1".
  if (compare_versions(feed->version, *current) <= 0) return std::optional<UpdateOffer>();
  return std::optional<UpdateOffer>(UpdateOffer{std::move(feed->version), request.current_version,
                                                feed->pub_date, feed->notes, std::move(*download)});
}

Result<std::string> download_update(const UpdaterHttp& http, const DownloadRequest& request,
                                    const DownloadProgress& progress) {
  Easy easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return make_error("Could not start an HTTP request");
  Transfer t;
  t.http = &http;
  t.easy = easy.get();
  t.max_body = request.max_bytes;
  t.progress = &progress;
  t.idle_limit = request.idle_limit;
  // Turns the rate into bytes per window: 1000 bytes per second with a 30000 ms limit gives 30000.
  // The division rounds down, and a result of 0 switches the floor off.
  t.floor_bytes =
      request.min_bytes_per_second * static_cast<std::uint64_t>(request.idle_limit.count()) / 1000;
  HeaderList headers(nullptr, curl_slist_free_all);
  const long total_ms = static_cast<long>(request.total_limit.count());
  // Connecting may take no longer than the idle limit, or the total limit if that is shorter.
  // `stall` stays unset because on_progress does the idle and speed tests.
  const net::TimeLimits limits{.connect = std::min(request.idle_limit, request.total_limit),
                               .total = request.total_limit,
                               .stall = std::nullopt};
  if (!configure(t, request.url, "application/octet-stream", "http,https", limits, headers))
    return make_error("Could not set up the download request");

  const CURLcode code = perform(t);
  const long status = t.status();
  if (t.too_large) return make_error("The download is larger than the updater accepts");
  // Once a response has begun, the connect limit is over: a time-out is the whole-request one.
  if (code == CURLE_OPERATION_TIMEDOUT && t.window_start)
    return make_error(std::string(download_too_long_error) + std::to_string(total_ms) + " ms");
  // A failure status is passed on to the next test, which reports the status itself and not the
  // write error it caused.
  if (code != CURLE_OK && !t.stopped_by_status) return make_error(failure_text(t, code));
  if (status < 200 || status > 299)
    return make_error("Download request failed with status: " + net::status_line_text(status));
  // on_body is not called for an empty body, so `started` has not been announced yet.
  if (!t.started && progress.started) {
    // An empty body: the listener still hears the whole sequence.
    curl_off_t declared = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    progress.started(declared >= 0 ? std::optional<std::uint64_t>(declared) : std::nullopt);
  }
  // Announced after the checks above, so a listener hears `finished` for successful downloads and
  // not for failed ones.
  if (progress.finished) progress.finished();
  // A member is not moved implicitly on return, so without the move the whole archive would be
  // copied.
  return std::move(t.body);
}

}  // namespace vlm::update
