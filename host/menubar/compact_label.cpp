#include "menubar/compact_label.hpp"

#include <vector>

namespace vlm::menubar {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The White_Space property of the Unicode character database.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (valid) {
      out.push_back(value);
      i += length;
    } else {
      out.push_back(kReplacement);
      ++i;
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode_utf8(const std::vector<char32_t>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) append_utf8(out, chars[i]);
  return out;
}

struct Trimmed {
  std::vector<char32_t> chars;
  std::size_t begin;
  std::size_t end;
};

Trimmed trim(std::string_view text) {
  Trimmed t{decode_utf8(text), 0, 0};
  t.end = t.chars.size();
  while (t.begin < t.end && is_unicode_space(t.chars[t.begin])) ++t.begin;
  while (t.end > t.begin && is_unicode_space(t.chars[t.end - 1])) --t.end;
  return t;
}

}  // namespace

std::string trim_unicode_space(std::string_view text) {
  Trimmed t = trim(text);
  return encode_utf8(t.chars, t.begin, t.end);
}

std::string compact_label(std::string_view text, std::size_t limit) {
  Trimmed t = trim(text);
  if (t.end - t.begin <= limit) return encode_utf8(t.chars, t.begin, t.end);
  const std::size_t kept = limit > 0 ? limit - 1 : 0;
  // White space just before the full stops stays: only the ends of the text are trimmed.
  return encode_utf8(t.chars, t.begin, t.begin + kept) + "...";
}

}  // namespace vlm::menubar
