#pragma once
// Runs HTTP requests on libcurl's multi interface from one dedicated thread, any number at a
// time: a request that never completes holds up nothing else.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/root_certificates.hpp"

namespace vlm::station {

// Which responses are worth their body; any other response is reported after its headers and
// the transfer is dropped without reading what follows.
enum class BodyWanted {
  on_success,  // status 200 to 299
  on_failure,  // any other final status
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value", sent in this order
  std::optional<std::string> body;
  bool follow_redirects = true;  // up to 10, as a default client does
  BodyWanted body_wanted = BodyWanted::on_success;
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

// How each connection gets the trusted roots.
enum class TrustSetup {
  shared_store,         // one parsed store handed to every connection (the default)
  blob_per_connection,  // libcurl parses the PEM text again for each connection
};

class HttpRuntime {
 public:
  using Completion = std::function<void(HttpOutcome)>;

  // Trusts the compiled-in roots (public set plus the profile's extra root).
  HttpRuntime();
  explicit HttpRuntime(RootCertificates roots, TrustSetup trust = TrustSetup::shared_store);
  // Returns at once even with transfers that hang; their completions are dropped unrun.
  ~HttpRuntime();

  HttpRuntime(const HttpRuntime&) = delete;
  HttpRuntime& operator=(const HttpRuntime&) = delete;

  // Starts the request as a new client: a fresh connection that is closed afterwards, no
  // time-out, no user agent. `done` runs once, on the runtime's thread.
  void start(HttpRequest request, Completion done);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vlm::station
