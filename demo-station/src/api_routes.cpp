// JSON documents, the feed, artwork and mix audio.
#include <string>

#include <nlohmann/json.hpp>

#include "config/build_config.hpp"
#include "mix_feed.hpp"
#include "now_playing.hpp"
#include "schedule.hpp"
#include "station_routes.hpp"

namespace vlm::demo {
namespace {

// Looks the number up as an integer, so leading zeros do not matter: "007" finds entry 7. The
// limit of six digits keeps std::stoi in range, as it would throw on a number too large for int.
void serve_numbered(httplib::Response& res, const std::map<int, std::string>& files,
                    const std::string& number_text, const char* content_type) {
  // The route pattern admits digits only; a number too long to exist is simply not found.
  auto found = number_text.size() <= 6 ? files.find(std::stoi(number_text)) : files.end();
  if (found == files.end()) {
    res.status = 404;
    res.set_content("Not found.\n", "text/plain");
    return;
  }
  // Set only for a file that exists; the 404 above carries no caching header.
  res.set_header("Cache-Control", "public, max-age=3600");
  res.set_content(found->second, content_type);
}

}  // namespace

// The handlers keep a reference to `state`, so it must outlive the server.
void install_api_routes(httplib::Server& server, StationState& state) {
  // The document is built from the clock anew for each request, and no-store keeps clients from
  // reusing an outdated one.
  server.Get("/api/nowplaying/1", [&state](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(
        now_playing_document(state.tracks, state.clock(), state.options.track_seconds).dump(),
        "application/json");
  });

  server.Get("/api/station/1/schedule", [&state](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(schedule_document(state.clock()).dump(), "application/json");
  });

  // The path is put together once, at installation, while the feed itself is built for each
  // request.
  const std::string feed_path =
      "/users/soundcloud:users:" + std::string(vlm::config::soundcloud_user_id) + "/sounds.rss";
  server.Get(feed_path, [&state](const httplib::Request&, httplib::Response& res) {
    res.set_content(mix_feed_rss(state.own_origin), "application/rss+xml; charset=utf-8");
  });

  // The first capture group holds the digits, so /art/12.png looks up entry 12.
  server.Get(R"(/art/(\d+)\.png)", [&state](const httplib::Request& req, httplib::Response& res) {
    serve_numbered(res, state.media.artwork, req.matches[1], "image/png");
  });

  server.Get(R"(/media/mixes/(\d+)\.mp3)",
             [&state](const httplib::Request& req, httplib::Response& res) {
               serve_numbered(res, state.media.mixes, req.matches[1], "audio/mpeg");
             });
}

}  // namespace vlm::demo
