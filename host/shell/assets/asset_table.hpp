#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace vlm::shell {

// One page file, stored brotli-compressed in the executable.
struct EmbeddedAsset {
  std::string_view path;  // "/index.html", "/assets/index-abc.js"
  std::string_view mime_type;
  const unsigned char* data;
  std::size_t size;
  std::size_t original_size;
};

// The generated table of the built page.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace vlm::shell
