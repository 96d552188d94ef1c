/*
 * Turns a RequestSetup into options on a libcurl easy handle, one by one, ending at the first
 * refusal. Optional parts are applied only when given and otherwise leave libcurl's defaults, so
 * the handle must not carry options from earlier use.
 */
#include "net/curl_setup.hpp"

#include <openssl/ssl.h>

namespace vlm::net {

namespace {

// With these values the first probe goes out after 60 idle seconds and unanswered ones repeat
// every 30.
constexpr long keepalive_idle_s = 60;
constexpr long keepalive_interval_s = 30;

// libcurl calls this when it has prepared a connection's TLS context. The set1 form takes its own
// reference, so freeing the context leaves the shared store alive.
CURLcode install_shared_store(CURL*, void* ssl_ctx, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

}  // namespace

std::optional<std::string> configure_request(CURL* easy, const RequestSetup& setup) {
  auto check = [](CURLcode code, const char* what) -> std::optional<std::string> {
    if (code == CURLE_OK) return std::nullopt;
    return std::string("could not set up the request (") + what + "): " + curl_easy_strerror(code);
  };
// Returns from configure_request itself on failure. It expands to a bare `if`, so an `else`
// written after a use would bind to the macro's test.
#define VLM_SET(option, value)                                               \
  if (auto failed = check(curl_easy_setopt(easy, option, value), #option)) { \
    return failed;                                                           \
  }

  VLM_SET(CURLOPT_URL, setup.url);
  VLM_SET(CURLOPT_PROTOCOLS_STR, "http,https");
  VLM_SET(CURLOPT_REDIR_PROTOCOLS_STR, setup.redirect_protocols);
  // Keeps libcurl from using signals for timeouts, which would disturb a program with several
  // threads.
  VLM_SET(CURLOPT_NOSIGNAL, 1L);
  VLM_SET(CURLOPT_ERRORBUFFER, setup.error_text);
  // A new client each time: no connection kept or taken from an earlier request.
  VLM_SET(CURLOPT_FRESH_CONNECT, 1L);
  VLM_SET(CURLOPT_FORBID_REUSE, 1L);

  VLM_SET(CURLOPT_TIMEOUT_MS, static_cast<long>(setup.limits.total.count()));
  VLM_SET(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(setup.limits.connect.count()));
  if (setup.limits.stall) {
    // Less than 1 byte per second throughout the stall time aborts the transfer.
    VLM_SET(CURLOPT_LOW_SPEED_LIMIT, 1L);
    VLM_SET(CURLOPT_LOW_SPEED_TIME, static_cast<long>(setup.limits.stall->count()));
    VLM_SET(CURLOPT_TCP_KEEPALIVE, 1L);
    VLM_SET(CURLOPT_TCP_KEEPIDLE, keepalive_idle_s);
    VLM_SET(CURLOPT_TCP_KEEPINTVL, keepalive_interval_s);
  }
  // The asterisk matches every host, which also overrules proxies named by environment variables.
  if (!setup.use_proxy) VLM_SET(CURLOPT_NOPROXY, "*");
  if (setup.follow_redirects) {
    VLM_SET(CURLOPT_FOLLOWLOCATION, 1L);
    VLM_SET(CURLOPT_MAXREDIRS, max_redirects);
  }

  // Certificates are checked against our roots only, never the machine's store: the store
  // parsed once is handed to every connection.
  VLM_SET(CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate names the requested host.
  VLM_SET(CURLOPT_SSL_VERIFYHOST, 2L);
  // Null clears the bundle path libcurl may have been built with.
  VLM_SET(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  VLM_SET(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  VLM_SET(CURLOPT_SSL_CTX_FUNCTION, install_shared_store);
  VLM_SET(CURLOPT_SSL_CTX_DATA, static_cast<void*>(setup.roots->store()));
  // A proxy's CONNECT reply would otherwise look like the server's response.
  VLM_SET(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  if (setup.user_agent != nullptr) VLM_SET(CURLOPT_USERAGENT, setup.user_agent);
  if (setup.headers != nullptr) VLM_SET(CURLOPT_HTTPHEADER, setup.headers);
  if (setup.method != nullptr) VLM_SET(CURLOPT_CUSTOMREQUEST, setup.method);
  if (setup.body != nullptr) {
    // The explicit size lets the body contain zero bytes. POSTFIELDS keeps the pointer without
    // copying and makes the request a POST unless a method was set above.
    VLM_SET(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body->size()));
    VLM_SET(CURLOPT_POSTFIELDS, setup.body->data());
  }

  const TransferCallbacks& callbacks = setup.callbacks;
  VLM_SET(CURLOPT_HEADERFUNCTION, callbacks.header);
  VLM_SET(CURLOPT_HEADERDATA, callbacks.data);
  VLM_SET(CURLOPT_WRITEFUNCTION, callbacks.body);
  VLM_SET(CURLOPT_WRITEDATA, callbacks.data);
  if (callbacks.progress != nullptr) {
    // Progress calls are off by default, so the callback alone would not run.
    VLM_SET(CURLOPT_NOPROGRESS, 0L);
    VLM_SET(CURLOPT_XFERINFOFUNCTION, callbacks.progress);
    VLM_SET(CURLOPT_XFERINFODATA, callbacks.data);
  }
#undef VLM_SET
  return std::nullopt;
}

}  // namespace vlm::net
