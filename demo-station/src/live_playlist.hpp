#pragma once
// The live HLS playlist: a sliding window over an endless repetition of the pre-made segment
// loop, computed from the clock alone so that every request agrees without shared state.
// The loop repeats back to back from the stream's epoch on, so segment k (counted from that
// epoch) plays loop segment k mod loop length and lasts exactly as long as that segment:
// wall-clock time and media time never drift apart. Each return to the loop's first segment is
// a discontinuity (the time stamps start over).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vlm::demo {

inline constexpr int kLiveWindowSegments = 12;

// 2026-01-01 00:00:00 UTC. Counted from 1970, a 60 s loop gives a discontinuity sequence near
// thirty million, far beyond what a real station publishes, and hls.js walks every number below
// the current one on each playlist reload: that alone kept a web view's main thread 40 % busy.
// A recent epoch keeps the numbers realistic; a clock before it publishes an empty playlist.
inline constexpr std::chrono::system_clock::time_point kLiveStreamEpoch{
    std::chrono::seconds{1767225600}};

struct LiveWindow {
  std::int64_t media_sequence = 0;            // number of the first listed segment
  std::int64_t discontinuity_sequence = 0;    // discontinuities up to the first listed segment
  std::vector<std::int64_t> segments;         // absolute numbers, oldest first
  std::vector<std::int64_t> discontinuities;  // listed segments after the first that start one
};

// The segments published at `now`: the last `window` segments that have ended.
// `loop_durations` are the loop segments' lengths in seconds (the EXTINF values);
// `loop_breaks` the loop positions, in ascending order, that start a discontinuity of their own
// inside the loop (a change of encoding); the loop's first segment always does.
LiveWindow live_window(std::chrono::system_clock::time_point now,
                       const std::vector<double>& loop_durations, int window = kLiveWindowSegments,
                       const std::vector<std::size_t>& loop_breaks = {});

// The playlist text for `window`; `loop_durations` are the EXTINF values of the loop's segments.
std::string live_playlist_text(const LiveWindow& window, const std::vector<double>& loop_durations);

// URI of segment `number`, relative to the playlist.
std::string live_segment_name(std::int64_t number);

}  // namespace vlm::demo
