#pragma once
// The one libcurl set-up behind every request the host makes: a new client each time (no
// connection kept or reused), http and https only, certificates checked against our roots
// alone, and the time limits, user agent, headers and callbacks the caller asks for.
#include <chrono>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "net/root_certificates.hpp"

namespace vlm::net {

// Redirects followed at most, as a default client does.
inline constexpr long max_redirects = 10;

struct TimeLimits {
  // For the connection, TCP and TLS set-up together.
  std::chrono::milliseconds connect{0};
  // For the whole request; 0: none.
  std::chrono::milliseconds total{0};
  // A transfer that receives nothing for this long ends, and TCP keepalive probes notice a
  // peer that vanished. Absent: neither.
  std::optional<std::chrono::seconds> stall;
};

// libcurl's callbacks for one transfer; each gets `data`. A null progress callback turns
// progress calls off.
struct TransferCallbacks {
  curl_write_callback header = nullptr;
  curl_write_callback body = nullptr;
  curl_xferinfo_callback progress = nullptr;
  void* data = nullptr;
};

// Everything pointed to must outlive the transfer.
struct RequestSetup {
  const char* url = nullptr;
  const RootCertificates* roots = nullptr;
  // CURL_ERROR_SIZE bytes that receive libcurl's own description of a failure.
  char* error_text = nullptr;
  // Protocols a redirect may lead to, in libcurl's notation.
  const char* redirect_protocols = "http,https";
  bool follow_redirects = true;
  // Off for requests that carry a secret: a proxy named by the environment (http_proxy) would
  // see a plain-http request in clear.
  bool use_proxy = true;
  const char* user_agent = nullptr;  // none is sent when null
  curl_slist* headers = nullptr;
  const char* method = nullptr;       // GET when null
  const std::string* body = nullptr;  // sent as it is, when not null
  TimeLimits limits;
  TransferCallbacks callbacks;
};

// Sets every option of `setup` on a new easy handle. When libcurl refuses one, returns a
// sentence naming it.
std::optional<std::string> configure_request(CURL* easy, const RequestSetup& setup);

}  // namespace vlm::net
