// Version reading and precedence.
#include <gtest/gtest.h>

#include "update/semver.hpp"

namespace vlm::update {
namespace {

int order(std::string_view a, std::string_view b) {
  const auto va = parse_version(a);
  const auto vb = parse_version(b);
  EXPECT_TRUE(va.ok()) << a;
  EXPECT_TRUE(vb.ok()) << b;
  const auto c = compare_versions(*va, *vb);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TEST(Semver, PrecedenceTable) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"0.1.5", "0.1.4", 1},
      {"0.1.4", "0.1.4", 0},
      {"0.2.0", "0.1.99", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.1.10", "0.1.9", 1},         // numbers, not text
      {"0.1.5-beta.1", "0.1.4", 1},   // pre-release of the next patch is newer
      {"0.1.4-beta.1", "0.1.4", -1},  // pre-release below its release
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric below alphanumeric
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},      // numeric by value
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0-Beta", "1.0.0-alpha", -1},  // text compares by bytes: upper case first
      {"0.1.4+build.2", "0.1.4", 1},      // build part last: none below any
      {"0.1.4+2", "0.1.4+10", -1},
      {"0.1.4+007", "0.1.4+7", 1},      // same value, longer spelling later
      {"0.1.4-rc.1+zzz", "0.1.4", -1},  // build part never beats pre-release
      {"v0.1.5", "0.1.5", 0},
      {"vv1.2.3", "1.2.3", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Semver, NormalFormDropsTheLeadingV) {
  EXPECT_EQ(parse_version("v0.1.5-rc.1+linux.7")->to_string(), "0.1.5-rc.1+linux.7");
}

TEST(Semver, RefusesMalformedVersions) {
  for (const char* text :
       {"", "v", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1.2.3-a..b",
        "1.2.3-a_b", " 1.2.3", "1.2.3 ", "1.-2.3", "99999999999999999999.0.0"}) {
    const auto version = parse_version(text);
    ASSERT_FALSE(version.ok()) << '"' << text << '"';
    EXPECT_EQ(version.error(), std::string("Invalid version: ") + text);
  }
  EXPECT_TRUE(parse_version("1.2.3+001").ok());  // leading zeros are fine in the build part
}

}  // namespace
}  // namespace vlm::update
