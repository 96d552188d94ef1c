#pragma once
// The updater's two requests: asking the release feed whether a newer build exists, and
// fetching the chosen archive with progress reports. Both block until done, cancelled or out of
// time (the check: 8000 ms over the whole request; the download: the limits of DownloadRequest).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "net/root_certificates.hpp"
#include "update/release_feed.hpp"

namespace vlm::update {

// The one sentence for a feed address that is not https.
inline constexpr std::string_view insecure_endpoint_error =
    "The configured updater endpoint must use a secure protocol like `https`.";
inline constexpr std::string_view no_release_error =
    "Could not fetch a valid release JSON from the remote";
inline constexpr std::string_view download_too_long_error = "The download took longer than ";
inline constexpr std::string_view out_of_memory_error = "The download does not fit in memory";
inline constexpr std::chrono::milliseconds default_limit{8000};
// The download is kept in memory: one that declares or delivers more than this is refused
// before or while it arrives, and one that does not fit in memory ends with an error.
inline constexpr std::uint64_t max_download_bytes = std::uint64_t{512} << 20;
// A whole download, from connecting to its last byte, ends after 10 minutes however it moves.
inline constexpr std::chrono::milliseconds download_total_limit{600'000};
// A download that receives less than this, averaged over each idle limit from the start of the
// response, ends too.
inline constexpr std::uint64_t download_min_bytes_per_second = 1024;

// Fails with `insecure_endpoint_error` unless every address is https.
Status check_endpoints(const std::vector<std::string>& endpoints);

struct UpdaterHttp {
  net::RootCertificates roots = net::RootCertificates::built_in();
  std::string user_agent;
  // Checked while waiting; a request in flight ends soon after it turns true.
  const std::atomic<bool>* cancelled = nullptr;
};

struct UpdateOffer {
  Version version;
  std::string current_version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  DownloadEntry download;
};

struct CheckRequest {
  std::vector<std::string> endpoints;
  std::string current_version;
  std::vector<std::string> platform_keys;
  std::chrono::milliseconds limit = default_limit;  // over each whole request
};

// Nothing when the feed offers nothing newer (or answers 204); an error sentence otherwise.
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterHttp& http,
                                                    const CheckRequest& request);

struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
  std::function<void()> finished;
};

struct DownloadRequest {
  std::string url;
  // Limit for the connection and the response's headers, and then for any stretch without a
  // single byte received.
  std::chrono::milliseconds idle_limit = default_limit;
  std::uint64_t max_bytes = max_download_bytes;
  // Over the whole request: a download that trickles ends here at the latest.
  std::chrono::milliseconds total_limit = download_total_limit;
  // 0 turns the speed floor off.
  std::uint64_t min_bytes_per_second = download_min_bytes_per_second;
};

// The whole archive in memory. Fails with `download_too_long_error` and the limit once the
// whole request took longer than `total_limit`.
Result<std::string> download_update(const UpdaterHttp& http, const DownloadRequest& request,
                                    const DownloadProgress& progress);

}  // namespace vlm::update
