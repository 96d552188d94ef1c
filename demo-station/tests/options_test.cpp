/*
 * Runs parse_options on argument lists that leave out the program name. A good list must give the
 * documented fields and defaults, and a bad one an error whose text names the offending flag or
 * value.
 */
#include "options.hpp"

#include <gtest/gtest.h>

namespace vlm::demo {
namespace {

const std::vector<std::string> kRequired = {"--cert", "c.pem", "--key", "k.pem", "--media", "m"};

// The extra flags follow a complete required set, so a refusal can only be due to the extras.
std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> args = kRequired;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(StationOptions, DefaultsAndEveryFlag) {
  auto defaults = parse_options(kRequired);
  ASSERT_TRUE(defaults) << defaults.error();
  EXPECT_EQ(defaults->port, 47443);
  EXPECT_EQ(defaults->control_port, 0);
  EXPECT_EQ(defaults->track_seconds, 30);
  EXPECT_TRUE(defaults->port_file.empty());

  auto all = parse_options(with(
      {"--port", "0", "--control-port", "9001", "--port-file", "p", "--track-seconds", "2.5"}));
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->cert_file, "c.pem");
  EXPECT_EQ(all->key_file, "k.pem");
  EXPECT_EQ(all->media_dir, "m");
  EXPECT_EQ(all->port, 0);
  EXPECT_EQ(all->control_port, 9001);
  EXPECT_EQ(all->port_file, "p");
  EXPECT_EQ(all->track_seconds, 2.5);
}

TEST(StationOptions, RefusesBadInputNamingIt) {
  struct Case {
    std::vector<std::string> args;
    const char* mentioned;
  };
  // 70000 is above the highest port, 65535; 12ab would pass a parser that stops at the first
  // non-digit; nan compares false with everything, so a plain "not above zero" test must be
  // written to catch it. The last row ends before the flag's value.
  const Case cases[] = {
      {{"--cert", "c", "--key", "k"}, "--media"},
      {with({"--port", "70000"}), "--port"},
      {with({"--port", "12ab"}), "12ab"},
      {with({"--control-port", "-1"}), "--control-port"},
      {with({"--track-seconds", "0"}), "--track-seconds"},
      {with({"--track-seconds", "nan"}), "--track-seconds"},
      {with({"--verbose", "1"}), "--verbose"},
      {with({"--port"}), "--port"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_options(c.args);
    // Stops here on success, since error() may only be read from a failed result.
    ASSERT_FALSE(parsed) << c.mentioned;
    EXPECT_NE(parsed.error().find(c.mentioned), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace vlm::demo
