// The made media has the pitches the README promises, so tests can tell what played.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;

// Decodes `file` to mono 16-bit samples at 44.1 kHz with ffmpeg.
std::vector<std::int16_t> decode(const std::string& file) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -i '" + file + "' -ac 1 -ar 44100 -f s16le -";
  std::vector<std::int16_t> samples;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return samples;
  std::array<std::int16_t, 4096> block{};
  std::size_t count = 0;
  while ((count = std::fread(block.data(), sizeof(std::int16_t), block.size(), pipe)) > 0) {
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<long>(count));
  }
  ::pclose(pipe);
  return samples;
}

constexpr std::size_t kSkip = kRate / 10;  // past any encoder lead-in

// Zero crossings in one second, halved.
double frequency_of(const std::vector<std::int16_t>& samples) {
  if (samples.size() < kSkip + kRate) return 0;
  int crossings = 0;
  for (std::size_t i = kSkip + 1; i < kSkip + kRate; ++i) {
    crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
  }
  return crossings / 2.0;
}

TEST(DemoMedia, EachSourceHasItsOwnDominantFrequency) {
  const std::string media = VLM_DEMO_MEDIA_DIR;
  struct Case {
    std::string file;
    double hertz;
  };
  const Case cases[] = {
      {media + "/hls/seg003.ts", 440},
      {media + "/stream/loop.mp3", 660},
      {media + "/mixes/1.mp3", 212},
      {media + "/mixes/17.mp3", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto samples = decode(c.file);
    ASSERT_GE(samples.size(), kSkip + kRate);
    EXPECT_NEAR(frequency_of(samples), c.hertz, 1.0);
    // Music, not silence: the loudest sample is well above the noise floor.
    std::int16_t loudest = 0;
    for (auto s : samples) loudest = std::max<std::int16_t>(loudest, s);
    EXPECT_GT(loudest, 8000);
  }
}

}  // namespace
