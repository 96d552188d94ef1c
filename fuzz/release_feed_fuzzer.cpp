// The update feed as a server may send it, then the choice of a download for this platform.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "update/release_feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto feed = vlm::update::parse_release_feed(std::span<const unsigned char>(data, size));
  if (feed) {
    static const std::vector<std::string> keys{"linux-x86_64-app", "linux-x86_64"};
    (void)vlm::update::select_download(*feed, keys);
  }
  return 0;
}
