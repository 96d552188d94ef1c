// The bundle manifest as an update archive may carry it: any bytes must parse or be refused,
// and whatever parses must hold only plain relative paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/bundle_manifest.hpp"

namespace {

bool plain_relative(std::string_view path) {
  while (true) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto manifest = vlm::update::parse_bundle_manifest(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (manifest)
    for (const std::string& file : manifest->files)
      if (!plain_relative(file) || manifest->folders.contains(file)) std::abort();
  return 0;
}
