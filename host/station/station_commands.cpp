/*
 * Starts the page's HTTP requests and makes sure each outcome is turned into a reply. Every
 * command builds a request, wraps the caller's reply in a completion and hands both to the
 * runtime, so the command returns without waiting for the network. The completion runs later: it
 * converts the outcome with the function chosen by the command, then passes on the result or an
 * error sentence. Both like commands share one sender and differ in the action they pass.
 */
#include "station/station_commands.hpp"

#include <nlohmann/json.hpp>

#include "station/like_request.hpp"
#include "station/station_replies.hpp"

namespace vlm::station {

namespace {

// The page polls every 25 s; a station that accepts connections and never answers would
// otherwise collect one more waiting request each time until the stall limit ends them.
constexpr std::size_t now_playing_in_flight_limit = 4;

// Builds the reply from the outcome; a failure while building it (memory, a library's own
// exception) still answers the page, with the command's request sentence.
template <class MakeReply>
HttpRuntime::Completion answering(Reply reply, const char* request_failed, MakeReply make) {
  // Everything the completion needs is moved or copied into it, because the command has returned
  // by the time it runs. `request_failed` stays a bare pointer, so callers must pass text that
  // outlives the request, such as a string literal.
  return [reply = std::move(reply), request_failed, make = std::move(make)](HttpOutcome outcome) {
    Result<nlohmann::ordered_json> result = make_error(std::string(request_failed));
    try {
      result = make(outcome);
    } catch (const std::exception& failure) {
      result = make_error(request_failed + std::string("the reply could not be made: ") +
                          failure.what());
    } catch (...) {
      result = make_error(request_failed + std::string("the reply could not be made"));
    }
    // The reply is called outside the try block: if it throws, the handlers above cannot catch
    // that and answer a second time.
    reply(std::move(result));
  };
}

void send_like(LikeAction action, HttpRuntime& http, const StationSettings& settings,
               const std::string& endpoint, const std::string& api_key,
               const WordPressLikePayload& favorite, Reply reply) {
  auto request = like_request(action, endpoint, api_key, favorite, settings);
  // Here the reply runs inside the command call itself, before the command returns, so a caller
  // must not hold a lock that its reply also takes.
  if (!request) return reply(make_error(request.error()));
  const char* failed = action == LikeAction::like ? "WordPress like request failed: "
                                                  : "WordPress unlike request failed: ";
  http.start(std::move(*request),
             answering(std::move(reply), failed, [action](const HttpOutcome& outcome) {
               return like_reply(action, outcome);
             }));
}

}  // namespace

void fetch_now_playing(HttpRuntime& http, const StationSettings& settings, Reply reply) {
  HttpRequest request;
  request.url = now_playing_url(settings);
  request.in_flight_limit = InFlightLimit{"now playing", now_playing_in_flight_limit};
  // The settings are captured by value, since the caller's reference may be gone when the response
  // arrives.
  http.start(std::move(request), answering(std::move(reply), "Now playing request failed: ",
                                           [settings](const HttpOutcome& outcome) {
                                             return now_playing_reply(outcome, settings);
                                           }));
}

void fetch_saturday_mix_feed(HttpRuntime& http, const StationSettings& settings, Reply reply) {
  HttpRequest request;
  request.url = settings.mix_feed_url;
  http.start(std::move(request),
             answering(std::move(reply), "Saturday Mix request failed: ",
                       [](const HttpOutcome& outcome) { return mix_feed_reply(outcome); }));
}

void sync_wordpress_like(HttpRuntime& http, const StationSettings& settings, std::string endpoint,
                         std::string api_key, WordPressLikePayload favorite, Reply reply) {
  send_like(LikeAction::like, http, settings, endpoint, api_key, favorite, std::move(reply));
}

void delete_wordpress_like(HttpRuntime& http, const StationSettings& settings, std::string endpoint,
                           std::string api_key, WordPressLikePayload favorite, Reply reply) {
  send_like(LikeAction::unlike, http, settings, endpoint, api_key, favorite, std::move(reply));
}

}  // namespace vlm::station
