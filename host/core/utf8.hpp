#pragma once
// The one UTF-8 decoder of the host: text from the page and the network is read with it,
// each ill-formed stretch becoming one U+FFFD the way standard decoders do it.
#include <cstddef>
#include <string>
#include <string_view>

namespace vlm::utf8 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of decoding at `at` (< bytes.size()): a well-formed sequence gives its code point
// and length; otherwise the maximal ill-formed subpart (the longest start of a well-formed
// sequence, or one byte) gives U+FFFD and that subpart's length.
struct Step {
  char32_t code_point;
  std::size_t length;
  bool well_formed;
};
Step decode_at(std::string_view bytes, std::size_t at);

std::u32string decode(std::string_view bytes);
void append(std::string& out, char32_t code_point);
std::string encode(std::u32string_view code_points);

// The text with each maximal ill-formed subpart replaced by U+FFFD.
std::string replace_invalid(std::string_view bytes);

// The White_Space property of the Unicode character database.
bool is_white_space(char32_t code_point);

// Removes white space from both ends; ill-formed bytes count as text, never as white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace vlm::utf8
