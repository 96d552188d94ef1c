// Control-set answers, checked before normal routing.
#include <algorithm>
#include <chrono>

#include "station_routes.hpp"

namespace vlm::demo {
namespace {

using HandlerResponse = httplib::Server::HandlerResponse;

// Sends a body of huge_bytes without ever holding it in memory: the library calls the provider
// again and again with the current offset and the length still to send.
void send_huge(httplib::Response& res, const RouteOverride& answer) {
  res.status = answer.status;
  res.set_content_provider(answer.huge_bytes, answer.content_type,
                           [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // One 64 KiB block, built on first use and shared by all such
                             // answers. Its size is a multiple of 8, so the eight-character text
                             // ends exactly at the block's end.
                             static const std::string pattern = [] {
                               std::string block(64 * 1024, 'x');
                               for (std::size_t i = 0; i < block.size(); ++i)
                                 block[i] = "velmora-"[i % 8];
                               return block;
                             }();
                             // Starting at the offset's place within the eight characters keeps
                             // the text unbroken wherever the last write ended. Offset 10 starts
                             // at 2 and sends at most 65534 bytes, which brings the next offset
                             // back to a multiple of 8.
                             const std::size_t start = offset % 8;
                             const std::size_t size = std::min(length, pattern.size() - start);
                             return sink.write(pattern.data() + start, size);
                           });
}

// Matches the .ts files but not the playlist, which shares the /hls/ prefix. The size test keeps
// size() - 3 from wrapping below zero.
bool is_segment(const std::string& path) {
  return path.rfind("/hls/", 0) == 0 && path.size() > 3 &&
         path.compare(path.size() - 3, 3, ".ts") == 0;
}

// Holds the request until a reset (or shutdown), then ends the connection without a useful
// answer.
void hold_until_released(StationState& state, httplib::Response& res) {
  // The ticket is taken once, before the loop, and every wait uses the same one. The worker thread
  // stays occupied until wait_for returns false.
  const auto ticket = state.hangs.ticket();
  while (state.hangs.wait_for(ticket, std::chrono::seconds(1))) {
  }
  res.status = 503;
  res.set_header("Connection", "close");
}

}  // namespace

// The first matching rule wins: HLS off, then segments off, then segments held, then the override
// for the path. The handler keeps a reference to `state`, which must outlive the server's last
// request.
void install_override_handler(httplib::Server& server, StationState& state) {
  server.set_pre_routing_handler([&state](const httplib::Request& req, httplib::Response& res) {
    // Preflights keep their normal answer, so an overridden route fails the way the real
    // server's route would, not at the browser's CORS check.
    if (req.method == "OPTIONS") return HandlerResponse::Unhandled;
    // Covers the playlist as well as the segments, so while it is set the two segment switches
    // below have no effect.
    if (state.hls_failing && req.path.rfind("/hls/", 0) == 0) {
      res.status = 404;
      res.set_content("HLS is switched off by the control interface.\n", "text/plain");
      return HandlerResponse::Handled;
    }
    if (state.segments_failing && is_segment(req.path)) {
      res.status = 404;
      res.set_content("HLS segments are switched off by the control interface.\n", "text/plain");
      return HandlerResponse::Handled;
    }
    if (state.segments_held && is_segment(req.path)) {
      hold_until_released(state, res);
      return HandlerResponse::Handled;
    }
    // A path without an override goes on to the normal routes.
    auto answer = state.overrides.find(req.path);
    if (!answer) return HandlerResponse::Unhandled;
    switch (answer->kind) {
      case RouteOverride::Kind::fixed:
        res.status = answer->status;
        res.set_content(answer->body, answer->content_type);
        break;
      case RouteOverride::Kind::huge:
        send_huge(res, *answer);
        break;
      case RouteOverride::Kind::hang:
        hold_until_released(state, res);
        break;
    }
    // Tells the library that the answer is complete, so the normal route does not run, not even
    // after a hang has been released.
    return HandlerResponse::Handled;
  });
}

}  // namespace vlm::demo
