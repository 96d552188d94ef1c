#pragma once
// Runs HTTP requests on libcurl's multi interface from one dedicated thread, any number at a
// time: a request that never completes holds up nothing else.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/root_certificates.hpp"

namespace vlm::station {

// Which responses are worth their body; any other response is reported after its headers and
// the transfer is dropped without reading what follows.
enum class BodyWanted {
  on_success,  // status 200 to 299
  on_failure,  // any other final status
};

// Requests of one kind that may wait for an answer at the same time; one more is refused at
// once instead of adding another connection to a server that does not answer.
struct InFlightLimit {
  std::string kind;
  std::size_t at_most = 0;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value", sent in this order
  std::optional<std::string> body;
  bool follow_redirects = true;  // up to 10, as a default client does
  BodyWanted body_wanted = BodyWanted::on_success;
  // Off for requests that carry a secret: a proxy named by the environment (http_proxy) would
  // see a plain-http request in clear.
  bool use_proxy = true;
  std::optional<InFlightLimit> in_flight_limit;
};

struct HttpOutcome {
  // The final response's status; absent when no response arrived.
  std::optional<long> status;
  // The whole body, when it was wanted and read.
  std::string body;
  // Why no response arrived, or, with a status, why the wanted body could not be read.
  std::optional<std::string> failure;

  bool responded() const { return status.has_value(); }
  bool body_complete() const { return status.has_value() && !failure.has_value(); }
};

// What keeps a bad server from growing the process without end. Neither limits a slow answer
// that keeps moving: there is no time-out on a whole request.
struct HttpLimits {
  // A body (wanted or not) larger than this is not read further; the outcome says why.
  std::size_t max_body_bytes = std::size_t{8} << 20;
  // A transfer that receives nothing for this long ends, as does a connection (TCP and TLS
  // set-up) that takes longer. TCP keepalive probes notice a peer that vanished.
  std::chrono::seconds stall_limit{300};
};

class HttpRuntime {
 public:
  using Completion = std::function<void(HttpOutcome)>;

  // Trusts the compiled-in roots (public set plus the profile's extra root).
  HttpRuntime();
  explicit HttpRuntime(net::RootCertificates roots, HttpLimits limits = {});
  // Stops first (see stop()).
  ~HttpRuntime();

  // Ends the runtime's thread and closes every connection; completions still owed are dropped
  // unrun, and later requests are dropped too. Returns at once even with transfers that hang.
  // Call it before the process exits, so that no transfer runs under exit-time clean-up.
  // Safe to call more than once, from any thread but a completion.
  void stop();

  HttpRuntime(const HttpRuntime&) = delete;
  HttpRuntime& operator=(const HttpRuntime&) = delete;

  // Starts the request as a new client: a fresh connection that is closed afterwards, no
  // time-out, no user agent. `done` runs once, on the runtime's thread (never after stop()).
  void start(HttpRequest request, Completion done);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vlm::station
