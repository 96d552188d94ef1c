#pragma once
// The release feed: one JSON document naming the offered version and, per platform, where the
// archive is and its signature. Reading takes bytes so that any input can be thrown at it.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "update/semver.hpp"

namespace vlm::update {

// Larger feed documents are refused before they are read.
inline constexpr std::size_t max_feed_bytes = 1024 * 1024;

struct DownloadEntry {
  std::string url;
  std::string signature;  // the whole minisign signature file, base64
};

struct ReleaseFeed {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // as written, checked to be RFC 3339
  std::map<std::string, DownloadEntry, std::less<>> platforms;
  bool has_platforms = false;
  std::optional<DownloadEntry> single;  // top-level url and signature, without `platforms`
};

// Errors are one sentence, e.g. "Invalid release feed: `pub_date` is not an RFC 3339 date".
Result<ReleaseFeed> parse_release_feed(std::span<const unsigned char> bytes);
Result<ReleaseFeed> parse_release_feed(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)", with real calendar dates.
bool is_rfc3339_date_time(std::string_view text);

// The entry this build takes: the first of `keys` present in `platforms`, or the top-level
// entry when the feed has no `platforms`.
Result<DownloadEntry> select_download(const ReleaseFeed& feed, std::span<const std::string> keys);

// This build's platform keys in order of preference: "<os>-<arch>-app", then "<os>-<arch>".
std::vector<std::string> build_platform_keys();

}  // namespace vlm::update
