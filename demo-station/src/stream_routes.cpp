// The live HLS stream and the endless MP3 stream.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "live_playlist.hpp"
#include "mp3_pacer.hpp"
#include "station_routes.hpp"

namespace vlm::demo {
namespace {

constexpr std::size_t kWriteBlock = 16 * 1024;

void serve_playlist(StationState& state, httplib::Response& res) {
  // A frozen playlist keeps listing the window of the moment it froze, as a stuck packager does.
  const std::int64_t frozen_at_ms = state.playlist_frozen_at_ms;
  const auto now =
      frozen_at_ms != 0
          ? std::chrono::system_clock::time_point(std::chrono::milliseconds(frozen_at_ms))
          : state.clock();
  const LiveWindow window =
      live_window(now, state.hls_durations, kLiveWindowSegments, state.hls_breaks);
  res.set_header("Cache-Control", "no-cache, no-store");
  res.set_content(live_playlist_text(window, state.hls_durations), "application/vnd.apple.mpegurl");
}

void serve_segment(StationState& state, const std::string& number_text, httplib::Response& res) {
  const auto& loop = state.media.hls_loop;
  // Digits only (route pattern); more than 15 cannot be a segment of this era.
  if (number_text.size() > 15 || loop.empty()) {
    res.status = 404;
    res.set_content("No such segment.\n", "text/plain");
    return;
  }
  const auto number = std::stoll(number_text);
  const std::string& bytes = loop[static_cast<std::size_t>(number) % loop.size()].bytes;
  const auto ticket = state.streams.ticket();
  res.set_header("Cache-Control", "public, max-age=60");
  res.set_content_provider(
      bytes.size(), "video/mp2t",
      [&state, &bytes, ticket](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (!state.streams.is_current(ticket)) return false;
        return sink.write(bytes.data() + offset, std::min(length, kWriteBlock));
      });
}

struct Mp3Listener {
  std::chrono::steady_clock::time_point connected = std::chrono::steady_clock::now();
  std::uint64_t sent = 0;
  ReleaseSignal::Ticket ticket = 0;
};

void serve_mp3(StationState& state, httplib::Response& res) {
  auto listener = std::make_shared<Mp3Listener>();
  listener->ticket = state.streams.ticket();
  // An endless stream has no byte ranges: answer a player's "Range: bytes=0-" with the whole
  // stream (left alone, the server would call it 206 without a Content-Range, which browsers
  // refuse).
  res.status = 200;
  res.set_header("Cache-Control", "no-cache, no-store");
  res.set_header("icy-name", "Radio Velmora");
  res.set_header("Connection", "close");
  // No length and no chunking: the stream ends only when one side closes, as on an Icecast.
  res.set_content_provider("audio/mpeg", [&state, listener](std::size_t, httplib::DataSink& sink) {
    static const Mp3Pacer pacer(kMp3BitRate, kMp3BurstSeconds);
    const std::string& loop = state.media.mp3_loop;
    while (true) {
      if (!state.streams.is_current(listener->ticket)) return false;
      const std::uint64_t due = pacer.due(std::chrono::steady_clock::now() - listener->connected);
      if (listener->sent < due) {
        const std::size_t at = static_cast<std::size_t>(listener->sent % loop.size());
        const std::size_t size = static_cast<std::size_t>(
            std::min<std::uint64_t>({due - listener->sent, kWriteBlock, loop.size() - at}));
        // A listener that went away makes the write fail, which ends this provider.
        if (!sink.write(loop.data() + at, size)) return false;
        listener->sent += size;
        return true;
      }
      if (!state.streams.wait_for(listener->ticket, std::chrono::milliseconds(50))) {
        return false;
      }
    }
  });
}

}  // namespace

void install_stream_routes(httplib::Server& server, StationState& state) {
  server.Get(
      "/hls/radio_velmora/live.m3u8",
      [&state](const httplib::Request&, httplib::Response& res) { serve_playlist(state, res); });
  server.Get(R"(/hls/radio_velmora/seg-(\d+)\.ts)",
             [&state](const httplib::Request& req, httplib::Response& res) {
               serve_segment(state, req.matches[1], res);
             });
  server.Get("/listen/radio_velmora/vlm.mp3",
             [&state](const httplib::Request&, httplib::Response& res) { serve_mp3(state, res); });
}

}  // namespace vlm::demo
