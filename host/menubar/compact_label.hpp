#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vlm::menubar {

// Trims Unicode white space from both ends; when more than `limit` characters (Unicode scalar
// values) remain, keeps the first limit - 1 and appends "...". Each ill-formed UTF-8 stretch
// counts as one character and comes out as U+FFFD, so the result is always valid UTF-8.
std::string compact_label(std::string_view text, std::size_t limit);

// The same trimming on its own.
std::string trim_unicode_space(std::string_view text);

}  // namespace vlm::menubar
