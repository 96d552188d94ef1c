/*
 * Checks that a like needs the right key in both of its headers, and that the book records
 * requests in order until it is cleared.
 */
#include "likes.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vlm::demo {
namespace {

TEST(LikeHeaders, BothHeadersMustCarryTheExactKey) {
  const std::string key = "Key0123";
  struct Case {
    const char* name;
    std::string expected;
    std::string like_key;
    std::string authorization;
    bool match;
  };
  // Most rows spoil one header and leave the other right, so a check that looked at just one of
  // them would fail. In the last row an empty key would build exactly "Bearer ", so plain
  // comparison would match and the empty key needs its own refusal.
  const Case cases[] = {
      {"exact", key, key, "Bearer Key0123", true},
      {"key with a longer tail", key, "Key01234", "Bearer Key0123", false},
      {"key cut short", key, "Key012", "Bearer Key0123", false},
      {"other letter case", key, "key0123", "Bearer Key0123", false},
      {"bearer lower case", key, key, "bearer Key0123", false},
      {"bearer missing", key, key, "Key0123", false},
      {"bearer with another key", key, key, "Bearer Key0124", false},
      {"padded key", key, " Key0123", "Bearer Key0123", false},
      {"both empty", key, "", "", false},
      {"empty expected key accepts nothing", "", "", "Bearer ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(like_headers_match(c.expected, c.like_key, c.authorization), c.match) << c.name;
  }
}

TEST(LikeBook, KeepsRequestsInOrderUntilCleared) {
  LikeBook book;
  book.record({"POST", "k", "Bearer k", "application/json", R"({"a":1})", true});
  // A refused request is recorded too, with accepted set to false.
  book.record({"DELETE", "x", "", "", "", false});
  const auto list = book.to_json();
  // Stops the test on a wrong count, before the entries are indexed.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["method"], "POST");
  EXPECT_EQ(list[0]["body"], R"({"a":1})");
  EXPECT_EQ(list[1]["accepted"], false);
  book.clear();
  EXPECT_TRUE(book.to_json().empty());
}

}  // namespace
}  // namespace vlm::demo
