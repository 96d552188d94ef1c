#pragma once
// The menu bar glyph: a 44 x 44 8-bit RGBA PNG, white, the picture in its alpha channel.
// Its bytes are compiled in from assets/vlm-menu-bar.png; the build also copies the file into
// the icon folder, because the tray wants an icon file and the host writes no files.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/result.hpp"

namespace vlm::menubar {

inline constexpr std::string_view kMenuBarGlyphFileName = "vlm-menu-bar.png";

std::span<const unsigned char> menu_bar_glyph_png();

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;  // 6: RGBA
};

// Reads the signature and the IHDR chunk; the pixels are decoded by the shell.
Result<PngHeader> read_png_header(std::span<const unsigned char> png);

}  // namespace vlm::menubar
