#pragma once
// How much of the endless MP3 a listener should have received: a burst on connect so that
// players start at once, then the stream's bit rate, as real streaming servers do.
#include <chrono>
#include <cstdint>

namespace vlm::demo {

inline constexpr std::uint64_t kMp3BitRate = 128000;  // media/make-media.sh encodes at 128 kb/s
inline constexpr double kMp3BurstSeconds = 5.0;

class Mp3Pacer {
 public:
  Mp3Pacer(std::uint64_t bit_rate, double burst_seconds) noexcept
      : bytes_per_second_(static_cast<double>(bit_rate) / 8.0),
        burst_bytes_(static_cast<std::uint64_t>(burst_seconds * bytes_per_second_)) {}

  // Bytes due after `since_connect` in total.
  std::uint64_t due(std::chrono::steady_clock::duration since_connect) const noexcept {
    const double seconds = std::chrono::duration<double>(since_connect).count();
    return burst_bytes_ + static_cast<std::uint64_t>(seconds * bytes_per_second_);
  }

  std::uint64_t burst_bytes() const noexcept { return burst_bytes_; }

 private:
  double bytes_per_second_;
  std::uint64_t burst_bytes_;
};

}  // namespace vlm::demo
