/*
 * Checks both directions of the bridge between page and host. Incoming text is parsed into a
 * command, its arguments and a key, or into an error string; the key is then compared with the one
 * made for this launch. Outgoing events are turned into a script that the page runs, with name and
 * payload written as JSON so that neither can break out of its literal.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/bridge_script.hpp"

namespace vlm::shell {
namespace {

TEST(BridgeMessage, ReadsCommandAndArguments) {
  auto parsed = parse_bridge_message(R"({"cmd":"set_window_mode","args":{"compact":true}})");
  ASSERT_TRUE(std::holds_alternative<BridgeMessage>(parsed));
  const auto& message = std::get<BridgeMessage>(parsed);
  EXPECT_EQ(message.command, "set_window_mode");
  EXPECT_EQ(message.args, nlohmann::json({{"compact", true}}));

  // Left-out arguments become an empty object, not null, so the receiver can look up fields either
  // way.
  auto without_args = parse_bridge_message(R"({"cmd":"fetch_now_playing"})");
  ASSERT_TRUE(std::holds_alternative<BridgeMessage>(without_args));
  EXPECT_EQ(std::get<BridgeMessage>(without_args).args, nlohmann::json::object());
}

// Every frame of the view can post to the handler; the key tells the top frame's bridge
// script apart from the rest.
TEST(BridgeMessage, KeyIsReadAndMatchesOnlyTheLaunchsOwn) {
  auto parsed = parse_bridge_message(R"({"cmd":"x","key":"k1"})");
  ASSERT_TRUE(std::holds_alternative<BridgeMessage>(parsed));
  EXPECT_EQ(std::get<BridgeMessage>(parsed).key, "k1");
  // A key that is missing or not a string still parses and reads as empty. Refusing it is left to
  // is_bridge_key, which rejects an empty key even against an empty expected one.
  for (const char* text :
       {R"({"cmd":"x"})", R"({"cmd":"x","key":7})", R"({"cmd":"x","key":null})"}) {
    auto keyless = parse_bridge_message(text);
    ASSERT_TRUE(std::holds_alternative<BridgeMessage>(keyless)) << text;
    EXPECT_EQ(std::get<BridgeMessage>(keyless).key, "") << text;
  }

  auto key = new_bridge_key();
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(key->size(), 64u);
  EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*new_bridge_key(), *key);

  std::string last_differs = *key;
  // Swaps the last digit for one that must differ: '0' becomes '1', anything else becomes '0'. A
  // comparison that stopped before the end would accept this candidate.
  last_differs.back() = last_differs.back() == '0' ? '1' : '0';
  const std::vector<std::pair<std::string, bool>> sent{{*key, true},
                                                       {last_differs, false},
                                                       {key->substr(0, 63), false},
                                                       {*key + "0", false},
                                                       {"", false}};
  for (const auto& [candidate, accepted] : sent)
    EXPECT_EQ(is_bridge_key(candidate, *key), accepted) << candidate;
  EXPECT_FALSE(is_bridge_key("", "")) << "an unset key must not let keyless messages through";
}

TEST(BridgeMessage, RefusesMalformedMessages) {
  for (const char* text : {"", "not json", "[]", "null", R"({"args":{}})", R"({"cmd":5})",
                           R"({"cmd":"x","args":[]})", R"({"cmd":"x","args":"compact"})"}) {
    auto parsed = parse_bridge_message(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_TRUE(std::get<std::string>(parsed).starts_with("Malformed bridge message")) << text;
  }
}

// A message nested a million levels deep would exhaust the stack when its tree is copied or
// freed; it is refused while parsing, and a message at the limit still passes.
TEST(BridgeMessage, RefusesNestingDeeperThanTheLimit) {
  auto nested = [](int levels) {
    std::string args;
    for (int i = 0; i < levels; ++i) args += "[";
    for (int i = 0; i < levels; ++i) args += "]";
    return R"({"cmd":"x","args":{"deep":)" + args + "}}";
  };
  // The outer object and args use up two levels. With the limit at 64, 62 arrays give exactly 64
  // levels and pass, while 63 give 65 and are refused.
  auto at_limit = parse_bridge_message(nested(max_bridge_message_depth - 2));
  EXPECT_TRUE(std::holds_alternative<BridgeMessage>(at_limit));
  for (int levels : {max_bridge_message_depth - 1, 1'000'000}) {
    auto parsed = parse_bridge_message(nested(levels));
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << levels;
    EXPECT_EQ(std::get<std::string>(parsed),
              "Malformed bridge message: nested deeper than 64 levels.");
  }
}

TEST(BridgeMessage, EventScriptEscapesNameAndPayload) {
  const std::string script =
      event_dispatch_script("vlm-\"x\"</script>", nlohmann::json("a\u2028b\"); alert(1); //"));
  EXPECT_NE(script.find(R"("vlm-\"x\"</script>")"), std::string::npos);
  EXPECT_NE(script.find(R"(\"); alert(1); //")"), std::string::npos);
  // A null payload is written out as null, and the leading test of window.__VLM_HOST__ makes the
  // script do nothing where the bridge object is absent.
  EXPECT_EQ(
      event_dispatch_script("vlm-toggle-playback", nullptr),
      "window.__VLM_HOST__ && window.__VLM_HOST__.__dispatch(\"vlm-toggle-playback\", null);");
}

}  // namespace
}  // namespace vlm::shell
