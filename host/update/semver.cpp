/*
 * Reads version texts into their parts, writes them back and orders them. parse_version cuts off
 * the build part, then the pre-release part, and checks what remains as three numbers. The
 * comparison relies on this checking: identifiers are non-empty and stay as text, so numeric ones
 * of any length are compared without conversion.
 */
#include "update/semver.hpp"

#include <algorithm>

namespace vlm::update {

namespace {

// An empty text is not a number, which also stops read_number from taking one as 0.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool valid_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

bool read_number(std::string_view text, std::uint64_t& out) {
  // Nineteen digits is the longest length that always fits: 9999999999999999999 is below the
  // 64-bit maximum, 18446744073709551615, which has twenty.
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0') || text.size() > 19) return false;
  out = 0;
  for (char c : text) out = out * 10 + static_cast<std::uint64_t>(c - '0');
  return true;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part. Callers
// depend on this to refuse doubled or trailing dots.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Numeric identifiers compare by value, then (for the build part's leading zeros) by spelling
// length; any numeric identifier sorts below any alphanumeric one.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_num = all_digits(a), b_num = all_digits(b);
  if (a_num && b_num) {
    const auto trim = [](const std::string& s) {
      const auto first = s.find_first_not_of('0');
      return first == std::string::npos ? std::string_view() : std::string_view(s).substr(first);
    };
    const std::string_view ta = trim(a), tb = trim(b);
    // Without leading zeros the longer number is the larger, so "10" is above "9"; at equal
    // length, byte order is number order. "007" and "7" both trim to "7", and the spelling then
    // puts "007" higher.
    if (ta.size() != tb.size()) return ta.size() <=> tb.size();
    if (const auto c = ta.compare(tb); c != 0) return c <=> 0;
    return a.size() <=> b.size();
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  // When the shared identifiers are equal, the shorter list sorts first: "alpha" is below
  // "alpha.1".
  return a.size() <=> b.size();
}

bool read_identifiers(std::string_view text, bool forbid_leading_zero,
                      std::vector<std::string>& out) {
  for (std::string_view part : split(text, '.')) {
    if (!valid_identifier(part)) return false;
    // The pre-release part asks for this and the build part does not, so "1.0.0-01" is refused and
    // "1.0.0+01" is accepted.
    if (forbid_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0') return false;
    out.emplace_back(part);
  }
  return true;
}

}  // namespace

std::string Version::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // The first identifier brings the part's own sign and later ones a dot: {"rc", "1"} becomes
  // "-rc.1".
  for (std::size_t i = 0; i < pre_release.size(); ++i) text += (i ? "." : "-") + pre_release[i];
  for (std::size_t i = 0; i < build.size(); ++i) text += (i ? "." : "+") + build[i];
  return text;
}

Result<Version> parse_version(std::string_view text) {
  const std::string original(text);
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  const auto invalid = [&] { return make_error("Invalid version: " + original); };

  Version version;
  std::string_view core = text;
  // The build part goes first because it may contain dashes: in "1.2.3+a-b" the dash does not
  // start a pre-release. A second "+" fails as an invalid identifier character.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    if (!read_identifiers(core.substr(plus + 1), false, version.build)) return invalid();
    core = core.substr(0, plus);
  }
  // Cuts at the first dash, so "1.2.3-a-b" has the single pre-release identifier "a-b".
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    if (!read_identifiers(core.substr(dash + 1), true, version.pre_release)) return invalid();
    core = core.substr(0, dash);
  }
  const auto numbers = split(core, '.');
  if (numbers.size() != 3 || !read_number(numbers[0], version.major) ||
      !read_number(numbers[1], version.minor) || !read_number(numbers[2], version.patch))
    return invalid();
  return version;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major <=> b.major;
  if (a.minor != b.minor) return a.minor <=> b.minor;
  if (a.patch != b.patch) return a.patch <=> b.patch;
  // This case needs its own rule, since compare_lists would put the empty list of a release below
  // its pre-releases.
  if (a.pre_release.empty() != b.pre_release.empty())
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (const auto c = compare_lists(a.pre_release, b.pre_release); c != 0) return c;
  if (a.build.empty() != b.build.empty())
    return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  return compare_lists(a.build, b.build);
}

}  // namespace vlm::update
