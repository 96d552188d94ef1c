#include "live_playlist.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vlm::demo {

LiveWindow live_window(std::chrono::system_clock::time_point now,
                       const std::vector<double>& loop_durations, int window,
                       const std::vector<std::size_t>& loop_breaks) {
  LiveWindow result;
  if (loop_durations.empty() || window <= 0) return result;
  // Whole microseconds, so that the position of a segment never depends on rounding.
  std::vector<std::int64_t> ends;
  std::int64_t total = 0;
  for (double seconds : loop_durations) {
    total += std::max<std::int64_t>(1, std::llround(seconds * 1e6));
    ends.push_back(total);
  }
  const std::int64_t micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now - kLiveStreamEpoch).count();
  if (micros < 0) return result;
  const std::int64_t loops = micros / total;
  const std::int64_t within = micros % total;
  const auto position = std::upper_bound(ends.begin(), ends.end(), within) - ends.begin();
  const auto length = static_cast<std::int64_t>(loop_durations.size());
  // The segment in progress is not published yet; the newest listed one has ended.
  const std::int64_t last = loops * length + position - 1;
  const std::int64_t first = std::max<std::int64_t>(0, last - window + 1);
  auto starts_discontinuity = [&](std::int64_t k) {
    const auto at = static_cast<std::size_t>(k % length);
    return at == 0 || std::binary_search(loop_breaks.begin(), loop_breaks.end(), at);
  };
  // Every wrap up to `first` (each whole loop before its own adds its wrap and its breaks),
  // then the breaks of its own loop up to its place; segment 0 of the stream starts none.
  const auto breaks_to_first = std::upper_bound(loop_breaks.begin(), loop_breaks.end(),
                                                static_cast<std::size_t>(first % length)) -
                               loop_breaks.begin();
  const auto per_loop = 1 + static_cast<std::int64_t>(loop_breaks.size());
  result.media_sequence = first;
  result.discontinuity_sequence = (first / length) * per_loop + breaks_to_first;
  for (std::int64_t k = first; k <= last; ++k) {
    result.segments.push_back(k);
    // The first listed segment's discontinuity is already counted in the sequence.
    if (k != first && starts_discontinuity(k)) result.discontinuities.push_back(k);
  }
  return result;
}

std::string live_segment_name(std::int64_t number) {
  return "seg-" + std::to_string(number) + ".ts";
}

std::string live_playlist_text(const LiveWindow& window,
                               const std::vector<double>& loop_durations) {
  double longest = 1;
  for (double seconds : loop_durations) longest = std::max(longest, seconds);
  std::string text =
      "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(std::lround(longest)) +
      "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(window.media_sequence) +
      "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(window.discontinuity_sequence) + "\n";
  const auto length = static_cast<std::int64_t>(loop_durations.size());
  if (length == 0) return text;
  for (std::int64_t k : window.segments) {
    if (std::binary_search(window.discontinuities.begin(), window.discontinuities.end(), k))
      text += "#EXT-X-DISCONTINUITY\n";
    char extinf[48];
    std::snprintf(extinf, sizeof extinf, "#EXTINF:%.6f,\n", loop_durations[k % length]);
    text += extinf;
    text += live_segment_name(k) + "\n";
  }
  return text;
}

}  // namespace vlm::demo
