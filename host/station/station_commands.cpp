#include "station/station_commands.hpp"

#include "station/like_request.hpp"
#include "station/station_replies.hpp"

namespace vlm::station {

namespace {

void send_like(LikeAction action, HttpRuntime& http, const StationSettings& settings,
               const std::string& endpoint, const std::string& api_key,
               const WordPressLikePayload& favorite, Reply reply) {
  auto request = like_request(action, endpoint, api_key, favorite, settings);
  if (!request) return reply(make_error(request.error()));
  http.start(std::move(*request), [action, reply = std::move(reply)](HttpOutcome outcome) {
    reply(like_reply(action, outcome));
  });
}

}  // namespace

void fetch_now_playing(HttpRuntime& http, const StationSettings& settings, Reply reply) {
  HttpRequest request;
  request.url = now_playing_url(settings);
  http.start(std::move(request), [settings, reply = std::move(reply)](HttpOutcome outcome) {
    reply(now_playing_reply(outcome, settings));
  });
}

void fetch_saturday_mix_feed(HttpRuntime& http, const StationSettings& settings, Reply reply) {
  HttpRequest request;
  request.url = settings.mix_feed_url;
  http.start(std::move(request),
             [reply = std::move(reply)](HttpOutcome outcome) { reply(mix_feed_reply(outcome)); });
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
