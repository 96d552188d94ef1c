/*
 * Checks the reason phrase given for an HTTP status code, both alone and joined to its number, and
 * the placeholder that stands in when a code has no phrase.
 */
#include "net/reason_phrase.hpp"

#include <gtest/gtest.h>

namespace vlm::net {
namespace {

TEST(ReasonPhrase, FollowsTheStatusCodeRegistry) {
  struct Case {
    long status;
    const char* phrase;
  } cases[] = {
      {200, "OK"},
      {204, "No Content"},
      {301, "Moved Permanently"},
      {308, "Permanent Redirect"},
      {401, "Unauthorized"},
      {404, "Not Found"},
      {413, "Content Too Large"},
      {414, "URI Too Long"},
      {416, "Range Not Satisfiable"},
      {422, "Unprocessable Content"},
      {429, "Too Many Requests"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {503, "Service Unavailable"},
      {511, "Network Authentication Required"},
      // Unused or unassigned codes have none.
      {306, "<unknown status code>"},
      {418, "<unknown status code>"},
      {499, "<unknown status code>"},
      {599, "<unknown status code>"},
      {999, "<unknown status code>"},
      {0, "<unknown status code>"},
  };
  // A wrong phrase does not end the loop, and the status printed with it tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(reason_phrase(c.status), c.phrase) << c.status;
}

TEST(ReasonPhrase, StatusLineTextJoinsCodeAndPhrase) {
  EXPECT_EQ(status_line_text(503), "503 Service Unavailable");
  // A code in the success range can still lack a phrase: the number is kept and the placeholder
  // follows it.
  EXPECT_EQ(status_line_text(299), "299 <unknown status code>");
}

}  // namespace
}  // namespace vlm::net
