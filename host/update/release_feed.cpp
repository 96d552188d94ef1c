/*
 * Turns the bytes of a release feed into a ReleaseFeed and picks the download entry that fits a
 * list of platform keys. parse_release_feed checks size, JSON shape, version, date and download
 * entries in that order, and the first failure ends the parse with an error, so a feed that comes
 * back has passed each check. select_download then works on that result, with keys such as those
 * from build_platform_keys, and does no checking of its own. The helpers keep no state between
 * calls.
 */
#include "update/release_feed.hpp"

#include <cctype>

#include <nlohmann/json.hpp>

#include "net/json_reading.hpp"

namespace vlm::update {

namespace {

Error invalid(std::string_view why) {
  return make_error("Invalid release feed: " + std::string(why));
}

// Reads exactly `count` decimal digits starting at `at`. A text too short for them gives false, so
// callers may ask for positions past the end. On failure `out` may be unset or hold a partial
// number.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// `month` must be 1 to 12, as it indexes the table; the caller tests that range first. February
// has 29 days in 2024 and 2000, but 28 in 1900, which divides by 100 and not by 400.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Reads an optional text member; a member of another type makes the feed invalid.
Result<std::optional<std::string>> optional_text(const nlohmann::json& object,
                                                 std::string_view key) {
  const auto found = object.find(key);
  // A JSON null counts the same as a missing member.
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return invalid("`" + std::string(key) + "` is not text");
  return std::optional<std::string>(found->get<std::string>());
}

bool is_absolute_url(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  return url.size() > colon + 3 && url.find_first_of(" \r\n\t") == std::string_view::npos;
}

Result<DownloadEntry> read_entry(const nlohmann::json& object, std::string_view where) {
  auto url = optional_text(object, "url");
  if (!url) return Error{url.error()};
  auto signature = optional_text(object, "signature");
  if (!signature) return Error{signature.error()};
  // A wrong type was reported above; here the member is absent or null, which an entry cannot do
  // without.
  if (!url->has_value()) return invalid(std::string(where) + " has no `url`");
  if (!signature->has_value()) return invalid(std::string(where) + " has no `signature`");
  if (!is_absolute_url(**url)) return invalid(std::string(where) + " `url` is not an absolute URL");
  return DownloadEntry{**url, **signature};
}

}  // namespace

bool is_rfc3339_date_time(std::string_view text) {
  int year, month, day, hour, minute, second;
  // The shortest accepted form, "2024-01-31T10:20:30Z", has 20 characters. Testing the size before
  // any fixed index keeps text[4] to text[19] in range.
  if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
      !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day))
    return false;
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return false;
  if (!digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) ||
      text[16] != ':' || !digits(text, 17, 2, second))
    return false;
  // The order matters: the month range is tested before days_in_month uses it. Second 60 passes so
  // that leap seconds are accepted.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
      minute > 59 || second > 60)
    return false;
  std::size_t at = 19;
  if (text[at] == '.') {
    const std::size_t start = ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // A dot needs at least one digit after it, so "30.Z" fails.
    if (at == start) return false;
  }
  // A fraction may run to the end of the text, leaving no zone to read.
  if (at >= text.size()) return false;
  if (text[at] == 'Z' || text[at] == 'z') return at + 1 == text.size();
  if (text[at] != '+' && text[at] != '-') return false;
  int offset_hour, offset_minute;
  // The zone must be the last six characters, as in "+02:00". Testing that length first makes the
  // reads at `at + 3` and beyond valid.
  return at + 6 == text.size() && digits(text, at + 1, 2, offset_hour) && text[at + 3] == ':' &&
         digits(text, at + 4, 2, offset_minute) && offset_hour <= 23 && offset_minute <= 59;
}

Result<ReleaseFeed> parse_release_feed(std::span<const unsigned char> bytes) {
  return parse_release_feed(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<ReleaseFeed> parse_release_feed(std::string_view text) {
  if (text.size() > max_feed_bytes) return invalid("larger than 1 MiB");
  auto document = net::parse_json_document(text);
  if (!document) return invalid(document.error());
  const nlohmann::json& root = *document;
  if (!root.is_object()) return invalid("not a JSON object");

  ReleaseFeed feed;
  auto version_text = optional_text(root, "version");
  if (!version_text) return Error{version_text.error()};
  // `name` stands in when `version` is missing or null. A `version` of another type has already
  // failed above and does not fall back.
  if (!version_text->has_value()) {
    version_text = optional_text(root, "name");
    if (!version_text) return Error{version_text.error()};
  }
  if (!version_text->has_value()) return invalid("no `version`");
  auto version = parse_version(**version_text);
  if (!version) return invalid(version.error());
  feed.version = std::move(*version);

  auto notes = optional_text(root, "notes");
  if (!notes) return Error{notes.error()};
  feed.notes = std::move(*notes);
  auto pub_date = optional_text(root, "pub_date");
  if (!pub_date) return Error{pub_date.error()};
  if (pub_date->has_value() && !is_rfc3339_date_time(**pub_date))
    return invalid("`pub_date` is not an RFC 3339 date");
  feed.pub_date = std::move(*pub_date);

  const auto platforms = root.find("platforms");
  // A null `platforms` is treated as absent, so the top-level entry is read instead. An empty
  // object still sets `has_platforms`, and select_download then finds nothing.
  if (platforms != root.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return invalid("`platforms` is not an object");
    feed.has_platforms = true;
    for (const auto& [key, value] : platforms->items()) {
      if (!value.is_object()) return invalid("platform `" + key + "` is not an object");
      // One bad entry refuses the whole feed, even when it belongs to a platform this build would
      // not pick.
      auto entry = read_entry(value, "platform `" + key + "`");
      if (!entry) return Error{entry.error()};
      feed.platforms.emplace(key, std::move(*entry));
    }
  } else {
    auto entry = read_entry(root, "the feed");
    if (!entry) return Error{entry.error()};
    feed.single = std::move(*entry);
  }
  return feed;
}

Result<DownloadEntry> select_download(const ReleaseFeed& feed, std::span<const std::string> keys) {
  if (!feed.has_platforms) {
    if (feed.single) return *feed.single;
  } else {
    // The order of `keys` decides, not the order in the feed: with "linux-x86_64-app" before
    // "linux-x86_64", the first wins when both are present.
    for (const std::string& key : keys)
      if (const auto found = feed.platforms.find(key); found != feed.platforms.end())
        return found->second;
  }
  std::string names;
  for (const std::string& key : keys) names += (names.empty() ? "" : ", ") + key;
  return make_error("The release feed has no download for this platform (" + names + ")");
}

std::vector<std::string> build_platform_keys() {
#if defined(__linux__)
  const std::string os = "linux";
#elif defined(__APPLE__)
  const std::string os = "darwin";
#else
  const std::string os = "unknown";
#endif
#if defined(__x86_64__)
  const std::string arch = "x86_64";
#elif defined(__aarch64__)
  const std::string arch = "aarch64";
#elif defined(__i386__)
  const std::string arch = "i686";
#else
  const std::string arch = "unknown";
#endif
  return {os + "-" + arch + "-app", os + "-" + arch};
}

}  // namespace vlm::update
