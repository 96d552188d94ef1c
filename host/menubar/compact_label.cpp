#include "menubar/compact_label.hpp"

#include "core/utf8.hpp"

namespace vlm::menubar {

std::string trim_unicode_space(std::string_view text) {
  return utf8::replace_invalid(utf8::trim_white_space(text));
}

std::string compact_label(std::string_view text, std::size_t limit) {
  const std::u32string chars = utf8::decode(utf8::trim_white_space(text));
  if (chars.size() <= limit) return utf8::encode(chars);
  const std::size_t kept = limit > 0 ? limit - 1 : 0;
  // White space just before the full stops stays: only the ends of the text are trimmed.
  return utf8::encode(std::u32string_view(chars).substr(0, kept)) + "...";
}

}  // namespace vlm::menubar
