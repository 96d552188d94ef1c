/*
 * Follows a like from the page's JSON to the station's answer without any network. A favourite is
 * parsed into a payload, the payload is written as the request body, like_request checks endpoint
 * and key and builds the request, and like_reply turns an outcome into null or an error sentence.
 * The tests compare error texts closely, so rewording one in the code means changing it here too.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "station/like_payload.hpp"
#include "station/like_request.hpp"

namespace vlm::station {
namespace {

// Like requests are accepted for these two addresses only. They differ in scheme as well as host,
// which the endpoint cases make use of.
StationSettings test_settings() {
  StationSettings settings;
  settings.like_endpoint = "https://www.radio.example/wp-json/vlm-like/v1/likes";
  settings.dev_like_endpoint = "http://velmora-dev.local/wp-json/vlm-like/v1/likes";
  return settings;
}

// A favourite with all eight keys filled in. Tests take a copy and spoil one part of it, so that a
// refusal can have only one cause.
nlohmann::json full_favorite() {
  return nlohmann::json::parse(R"({
    "trackId": "s1", "title": "Tide", "source": "vlm-desktop", "likedAt": "2026-12-15T08:00:00.000Z",
    "clientLikeId": "like-1", "artist": "Ana", "artUrl": "https://radio.example/a.jpg",
    "appVersion": "0.1.4"})");
}

// Unwraps the result unchecked, which relies on full_favorite() being acceptable.
WordPressLikePayload payload() { return *like_payload_from_json(full_favorite()); }

// The keys come out in alphabetical order with no spaces, whatever order the favourite listed them
// in. The comparison is on the exact text.
TEST(LikePayload, WritesEightKeysInOrderCompactly) {
  EXPECT_EQ(like_payload_body(payload()),
            R"({"appVersion":"0.1.4","artUrl":"https://radio.example/a.jpg","artist":"Ana",)"
            R"("clientLikeId":"like-1","likedAt":"2026-12-15T08:00:00.000Z",)"
            R"("source":"vlm-desktop","title":"Tide","trackId":"s1"})");
}

TEST(LikePayload, MissingOrNullArtUrlIsWrittenAsNullAndExtraKeysAreDropped) {
  for (const char* art : {"missing", "null"}) {
    auto favorite = full_favorite();
    if (std::string(art) == "missing") {
      favorite.erase("artUrl");
    } else {
      favorite["artUrl"] = nullptr;
    }
    // Neither key belongs to the payload, so neither may reach the body, not even the nested one.
    favorite["status"] = "pending";
    favorite["extra"] = {{"nested", true}};
    auto parsed = like_payload_from_json(favorite);
    ASSERT_TRUE(parsed) << parsed.error();
    const std::string body = like_payload_body(*parsed);
    EXPECT_NE(body.find(R"("artUrl":null,)"), std::string::npos) << body;
    EXPECT_EQ(body.find("status"), std::string::npos) << body;
    EXPECT_EQ(body.find("extra"), std::string::npos) << body;
  }
}

TEST(LikePayload, PassesTextsThroughUnchanged) {
  auto favorite = full_favorite();
  // Outer spaces, quotes, a slash, a line break and characters of two and four bytes: trimming or
  // re-encoding would change at least one of them.
  favorite["title"] = "  \"Ti/de\"\n\xC3\xA9\xF0\x9F\x8E\xB5  ";
  favorite["artist"] = "";
  auto parsed = like_payload_from_json(favorite);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->title, favorite["title"].get<std::string>());
  // The body escapes some of these characters, so it is parsed again before comparing. An empty
  // artist counts as present and stays an empty string.
  auto round_trip = nlohmann::json::parse(like_payload_body(*parsed));
  EXPECT_EQ(round_trip["title"], favorite["title"]);
  EXPECT_EQ(round_trip["artist"], "");
}

// A missing key and a key of the wrong type give different messages. Null counts as a wrong type,
// except for artUrl, where a wrong type is reported as "expected a string or null".
TEST(LikePayload, NamesTheOffendingKey) {
  struct Case {
    const char* key;
    nlohmann::json value;  // discarded: the key is removed
    bool remove;
    const char* error;
  } cases[] = {
      {"trackId", nullptr, true, "missing field `trackId`"},
      {"appVersion", nullptr, true, "missing field `appVersion`"},
      {"title", 5, false, "invalid type for field `title`: expected a string"},
      {"likedAt", nullptr, false, "invalid type for field `likedAt`: expected a string"},
      {"source", nlohmann::json::array(), false,
       "invalid type for field `source`: expected a string"},
      {"artUrl", false, false, "invalid type for field `artUrl`: expected a string or null"},
  };
  for (const Case& c : cases) {
    auto favorite = full_favorite();
    if (c.remove) {
      favorite.erase(c.key);
    } else {
      favorite[c.key] = c.value;
    }
    auto parsed = like_payload_from_json(favorite);
    ASSERT_FALSE(parsed) << c.key;
    EXPECT_EQ(parsed.error(), c.error);
  }
  // Valid JSON whose root is not an object is refused as a whole, before a key can be named.
  for (const char* not_object : {"[]", "\"like\"", "null", "3"}) {
    auto parsed = like_payload_from_json(nlohmann::json::parse(not_object));
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "invalid type: expected an object");
  }
}

// White space around the endpoint is trimmed, including the Unicode spaces U+3000 and U+00A0, but
// the zero-width U+200B is not white space and stays. What remains must match byte for byte: an
// upper-case scheme, an explicit :443 or a trailing slash is enough for a refusal.
TEST(LikeEndpoint, AcceptsOnlyTheTwoEndpointsExactly) {
  const StationSettings settings = test_settings();
  struct Case {
    const char* endpoint;
    bool accepted;
  } cases[] = {
      {"https://www.radio.example/wp-json/vlm-like/v1/likes", true},
      {"http://velmora-dev.local/wp-json/vlm-like/v1/likes", true},
      {"  https://www.radio.example/wp-json/vlm-like/v1/likes\n", true},
      {"\xE3\x80\x80http://velmora-dev.local/wp-json/vlm-like/v1/likes\xC2\xA0", true},
      {"https://www.radio.example/wp-json/vlm-like/v1/likes/", false},
      {"https://www.radio.example/wp-json/vlm-like/v1/likes?x=1", false},
      {"https://www.radio.example/wp-json/vlm-like/v1/Likes", false},
      {"HTTPS://www.radio.example/wp-json/vlm-like/v1/likes", false},
      {"http://www.radio.example/wp-json/vlm-like/v1/likes", false},
      {"https://velmora-dev.local/wp-json/vlm-like/v1/likes", false},
      {"https://www.radio.example.evil.example/wp-json/vlm-like/v1/likes", false},
      {"https://www.radio.example:443/wp-json/vlm-like/v1/likes", false},
      {"https://www.radio.example/wp-json/vlm-like/v1/likes#x", false},
      {"https://www.radio.example/wp-json/vlm-like/v1/likes\xE2\x80\x8B", false},  // zero width
      {"", false},
  };
  const auto favorite = payload();
  for (const Case& c : cases) {
    // The key and favourite are good in each case, so only the endpoint can decide the result.
    auto request = like_request(LikeAction::like, c.endpoint, "key", favorite, settings);
    EXPECT_EQ(static_cast<bool>(request), c.accepted) << c.endpoint;
    if (!request) {
      EXPECT_EQ(request.error(), "Unsupported WordPress likes endpoint.");
    }
  }
}

// The first row has a bad endpoint and an empty key, and the endpoint is the one reported. A key
// made only of white space, Unicode spaces included, is empty after trimming and counts as
// missing.
TEST(LikeRequest, ChecksEndpointBeforeKeyAndKeyBeforeAnythingElse) {
  const StationSettings settings = test_settings();
  const auto favorite = payload();
  const std::string good = settings.like_endpoint;
  struct Case {
    std::string endpoint;
    std::string key;
    const char* error;
  } cases[] = {
      {"https://elsewhere.example/likes", "", "Unsupported WordPress likes endpoint."},
      {"https://elsewhere.example/likes", "key", "Unsupported WordPress likes endpoint."},
      {good, "", "WordPress likes API key is missing."},
      {good, "   \t ", "WordPress likes API key is missing."},
      {good, "\xC2\xA0\xE2\x80\x83", "WordPress likes API key is missing."},
  };
  for (LikeAction action : {LikeAction::like, LikeAction::unlike}) {
    for (const Case& c : cases) {
      auto request = like_request(action, c.endpoint, c.key, favorite, settings);
      ASSERT_FALSE(request) << c.endpoint << " / [" << c.key << "]";
      EXPECT_EQ(request.error(), c.error);
    }
  }
}

// A line break inside the key would start a new header line. Such control characters are refused,
// and the error begins with the words for the action being tried.
TEST(LikeRequest, RefusesAKeyThatWouldBreakTheHeaders) {
  const StationSettings settings = test_settings();
  // The last key needs its length spelled out, because the plain literal would end at the zero
  // byte and leave a harmless "abc".
  const std::string keys[] = {"abc\r\nX-Injected: 1", "abc\ndef", "abc\x7F",
                              std::string("abc\0d", 5)};
  for (const std::string& k : keys) {
    auto like = like_request(LikeAction::like, settings.like_endpoint, k, payload(), settings);
    ASSERT_FALSE(like);
    EXPECT_TRUE(like.error().starts_with("WordPress like request failed: ")) << like.error();
    EXPECT_EQ(like.error().find("abc"), std::string::npos) << "the key must not be echoed";
    auto unlike = like_request(LikeAction::unlike, settings.like_endpoint, k, payload(), settings);
    ASSERT_FALSE(unlike);
    EXPECT_TRUE(unlike.error().starts_with("WordPress unlike request failed: "));
  }
}

// The like gets a padded endpoint and key, the unlike clean ones, and both must come out the same.
// The tab inside the key is kept: only the ends are trimmed, and a tab is allowed in a header
// value.
TEST(LikeRequest, CarriesTrimmedKeyInBothHeadersAndTheSameBodyForBothMethods) {
  const StationSettings settings = test_settings();
  auto post = like_request(LikeAction::like, " " + settings.like_endpoint + " ",
                           "\xE2\x80\x83 s3cret\tkey \n", payload(), settings);
  auto del =
      like_request(LikeAction::unlike, settings.like_endpoint, "s3cret\tkey", payload(), settings);
  ASSERT_TRUE(post);
  ASSERT_TRUE(del);
  EXPECT_EQ(post->method, "POST");
  EXPECT_EQ(del->method, "DELETE");
  EXPECT_EQ(post->url, settings.like_endpoint);
  const std::vector<std::string> headers{"X-VLM-Like-Key: s3cret\tkey",
                                         "Authorization: Bearer s3cret\tkey",
                                         "Content-Type: application/json"};
  EXPECT_EQ(post->headers, headers);
  EXPECT_EQ(del->headers, headers);
  EXPECT_EQ(post->body, like_payload_body(payload()));
  EXPECT_EQ(del->body, post->body);
  // This is what keeps the runtime from taking the key to a redirect target.
  EXPECT_FALSE(post->follow_redirects);
}

// An outcome lists status, body and failure. With a status the sentence says "sync failed" and
// gives its phrase; without one it says "request failed" and gives the transport's reason. The 404
// sentence ends in a space because the empty body still follows it. The 502 broke off while being
// read, so its partial body is left out. The lone byte E9 is not valid UTF-8 and becomes U+FFFD.
TEST(LikeReply, SentencesCarryStatusPhraseAndBody) {
  struct Case {
    LikeAction action;
    HttpOutcome outcome;
    std::optional<std::string> error;  // absent: success (null)
  } cases[] = {
      {LikeAction::like, {200, "", {}}, {}},
      {LikeAction::unlike, {204, "", {}}, {}},
      {LikeAction::like,
       {401, R"({"code":"vlm_like_forbidden"})", {}},
       R"(WordPress like sync failed: 401 Unauthorized {"code":"vlm_like_forbidden"})"},
      {LikeAction::unlike,
       {500, "<html>oops</html>", {}},
       "WordPress unlike sync failed: 500 Internal Server Error <html>oops</html>"},
      {LikeAction::like, {404, "", {}}, "WordPress like sync failed: 404 Not Found "},
      {LikeAction::like, {599, "x", {}}, "WordPress like sync failed: 599 <unknown status code> x"},
      {LikeAction::like,
       {301, "moved", {}},
       "WordPress like sync failed: 301 Moved Permanently moved"},
      {LikeAction::like,
       {502, "partial", "connection reset"},
       "WordPress like sync failed: 502 Bad Gateway "},
      {LikeAction::like,
       {403, "caf\xE9", {}},
       "WordPress like sync failed: 403 Forbidden caf\xEF\xBF\xBD"},
      {LikeAction::like,
       {{}, "", "Could not connect to server"},
       "WordPress like request failed: Could not connect to server"},
      {LikeAction::unlike,
       {{}, "", "SSL certificate problem"},
       "WordPress unlike request failed: SSL certificate problem"},
  };
  for (const Case& c : cases) {
    auto reply = like_reply(c.action, c.outcome);
    if (!c.error) {
      ASSERT_TRUE(reply) << reply.error();
      // Success carries JSON null even for the 200, so callers get no reply body to read.
      EXPECT_TRUE(reply->is_null());
    } else {
      ASSERT_FALSE(reply) << *c.error;
      EXPECT_EQ(reply.error(), *c.error);
    }
  }
}

}  // namespace
}  // namespace vlm::station
