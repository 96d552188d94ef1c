/*
 * Checks that the bytes begin as a PNG does and reads size, bit depth and colour type from the
 * first chunk. The length test comes first because read_be32 checks no bounds.
 */
#include "menubar/menu_bar_glyph.hpp"

#include <algorithm>
#include <array>

namespace vlm::menubar {
namespace {

constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t read_be32(std::span<const unsigned char> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

}  // namespace

Result<PngHeader> read_png_header(std::span<const unsigned char> png) {
  // Signature (8), IHDR length (4) and type (4), then width, height, depth, colour type.
  constexpr std::size_t kMinimum = 8 + 8 + 10;
  if (png.size() < kMinimum || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    return Error{"Menu bar glyph is not a PNG image."};
  }
  // The length field counts only the chunk's data, 13 bytes for IHDR.
  if (read_be32(png, 8) != 13 || !std::equal(png.begin() + 12, png.begin() + 16, "IHDR")) {
    return Error{"Menu bar glyph has no PNG header chunk."};
  }
  // Offset 25 is the last one read, which is why 26 bytes suffice.
  return PngHeader{read_be32(png, 16), read_be32(png, 20), png[24], png[25]};
}

}  // namespace vlm::menubar
