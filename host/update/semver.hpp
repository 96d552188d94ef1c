#pragma once
// Semantic versions: reading "major.minor.patch[-pre][+build]" and ordering them by precedence,
// with the build part as the last tie-breaker.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vlm::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers, empty for a release
  std::vector<std::string> build;

  // Normal form: no leading "v".
  std::string to_string() const;
};

// Leading "v" characters are ignored. Numeric parts may not have leading zeros (except "0").
Result<Version> parse_version(std::string_view text);

// Major, minor, patch; then a release above any of its pre-releases; then the pre-release
// identifiers (numeric below alphanumeric, numbers by value, text by bytes, a shorter list
// first); then the build part the same way (none below any).
std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace vlm::update
