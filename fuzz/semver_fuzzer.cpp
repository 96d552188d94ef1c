// Version strings as a release feed may carry them: up to three per input, one per line. Each
// version that reads must print back to itself, and the ordering must be a total order
// (reflexive, antisymmetric, transitive), with a release above its own pre-releases.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "update/semver.hpp"

namespace {

using vlm::update::compare_versions;
using vlm::update::Version;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "semver fuzzer: %s\n", what);
  std::abort();
}

std::strong_ordering reversed(std::strong_ordering order) { return 0 <=> order; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<Version> versions;
  for (int i = 0; i < 3 && !rest.empty(); ++i) {
    const auto newline = rest.find('\n');
    auto parsed = vlm::update::parse_version(rest.substr(0, newline));
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (!parsed) continue;
    const Version& version = *parsed;
    const auto printed = version.to_string();
    const auto again = vlm::update::parse_version(printed);
    check(again.ok(), "a version does not read back from its own text");
    check(again->to_string() == printed, "printing is not stable");
    check(compare_versions(*again, version) == 0, "a version differs from its printed form");
    check(compare_versions(version, version) == 0, "a version differs from itself");
    if (!version.pre_release.empty()) {
      Version release = version;
      release.pre_release.clear();
      release.build.clear();
      check(compare_versions(version, release) < 0, "a pre-release is not below its release");
    }
    versions.push_back(version);
  }

  for (const Version& a : versions) {
    for (const Version& b : versions) {
      const auto order = compare_versions(a, b);
      check(compare_versions(b, a) == reversed(order), "the ordering is not antisymmetric");
      check((order == 0) == (a.to_string() == b.to_string()),
            "equal versions print differently, or different ones alike");
      for (const Version& c : versions) {
        if (order <= 0 && compare_versions(b, c) <= 0)
          check(compare_versions(a, c) <= 0, "the ordering is not transitive");
      }
    }
  }
  return 0;
}
