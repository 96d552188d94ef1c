#pragma once
// Everything the station's routes and its control interface share.
#include <atomic>
#include <chrono>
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

struct StationState {
  StationOptions options;
  MediaLibrary media;
  std::vector<double> hls_durations;  // of media.hls_loop, in order
  std::vector<DemoTrack> tracks;
  std::string own_origin;  // "https://127.0.0.1:<port>"
  std::string like_key;
  Clock clock = [] { return std::chrono::system_clock::now(); };

  RouteOverrides overrides;
  LikeBook likes;
  ReleaseSignal streams;  // released by "cut streams": MP3 listeners and segment downloads
  ReleaseSignal hangs;    // released by a reset: requests held by a hang override
  std::atomic<bool> hls_failing{false};
};

}  // namespace vlm::demo
