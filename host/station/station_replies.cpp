/*
 * Decides whether an HTTP outcome is usable and converts its body into the JSON value the page
 * receives. Both replies first go through the same check with their own pair of sentences, and
 * stop at the first error. After that the now-playing body is parsed and mapped, while the feed
 * body is passed on as text.
 */
#include "station/station_replies.hpp"

#include <nlohmann/json.hpp>

#include "core/utf8.hpp"
#include "net/reason_phrase.hpp"
#include "station/now_playing.hpp"

namespace vlm::station {

namespace {

struct Sentences {
  const char* request_failed;
  const char* payload_invalid;
};

constexpr Sentences now_playing_sentences{"Now playing request failed: ",
                                          "Now playing payload is invalid: "};
constexpr Sentences mix_feed_sentences{"Saturday Mix request failed: ",
                                       "Saturday Mix payload is invalid: "};

// The checks both clients share: a response arrived, with a good status, and its body was
// read in full. Returns the error for the first check that fails.
std::optional<Error> check_outcome(const HttpOutcome& outcome, const Sentences& sentences) {
  if (!outcome.responded()) {
    return make_error(sentences.request_failed + outcome.failure.value_or("no response"));
  }
  const long status = *outcome.status;
  // Redirect statuses count as failures too: a 301 that reaches this point is reported just like a
  // 503.
  if (status < 200 || status > 299) {
    return make_error(sentences.request_failed + net::status_line_text(status));
  }
  // A failure next to a good status means the body is incomplete, so it is blamed on the payload,
  // not on the request.
  if (outcome.failure) return make_error(sentences.payload_invalid + *outcome.failure);
  return std::nullopt;
}

}  // namespace

Result<nlohmann::ordered_json> now_playing_reply(const HttpOutcome& outcome,
                                                 const StationSettings& settings) {
  if (auto error = check_outcome(outcome, now_playing_sentences)) return *error;
  auto state = now_playing_state_from_body(outcome.body, settings);
  if (!state) return make_error(now_playing_sentences.payload_invalid + state.error());
  return now_playing_state_to_json(*state);
}

Result<nlohmann::ordered_json> mix_feed_reply(const HttpOutcome& outcome) {
  if (auto error = check_outcome(outcome, mix_feed_sentences)) return *error;
  // The JSON library throws by default when it serializes a string with invalid UTF-8, so the
  // bytes are repaired first. Parentheses matter here, as braces could produce a one-element
  // array.
  return nlohmann::ordered_json(utf8::replace_invalid(outcome.body));
}

}  // namespace vlm::station
