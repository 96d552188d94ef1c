#pragma once
// Everything the station's routes and its control interface share.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "likes.hpp"
#include "media_library.hpp"
#include "now_playing.hpp"
#include "options.hpp"
#include "release_signal.hpp"
#include "route_overrides.hpp"

namespace vlm::demo {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// The wall clock moved by an offset the control interface sets, so tests can reach a track
// change or a loop wrap of the live stream without waiting for it.
class ShiftedClock {
 public:
  std::chrono::system_clock::time_point now() const {
    return std::chrono::system_clock::now() + std::chrono::milliseconds(offset_ms_.load());
  }
  void set_offset(std::chrono::milliseconds offset) { offset_ms_ = offset.count(); }

 private:
  std::atomic<std::int64_t> offset_ms_{0};
};

struct StationState {
  StationOptions options;
  MediaLibrary media;
  std::vector<double> hls_durations;  // of media.hls_loop, in order
  std::vector<std::size_t>
      hls_breaks;  // places in media.hls_loop after 0 that start a discontinuity
  std::vector<DemoTrack> tracks;
  std::string own_origin;  // "https://127.0.0.1:<port>"
  std::string like_key;
  ShiftedClock shifted_clock;
  Clock clock = [this] { return shifted_clock.now(); };

  RouteOverrides overrides;
  LikeBook likes;
  ReleaseSignal streams;  // released by "cut streams": MP3 listeners and segment downloads
  ReleaseSignal hangs;    // released by a reset: requests held by a hang override
  std::atomic<bool> hls_failing{false};
  std::atomic<bool> segments_failing{false};  // segments answer 404, the playlist moves on
  std::atomic<bool> segments_held{false};     // segment requests wait, unanswered, for a reset
  // Milliseconds since the epoch at which the live playlist stopped moving; 0: it moves.
  std::atomic<std::int64_t> playlist_frozen_at_ms{0};
};

}  // namespace vlm::demo
