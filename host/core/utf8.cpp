/*
 * Turns bytes into code points and back, and trims white space from both ends of a text. decode,
 * replace_invalid and trim_white_space all move through the bytes with decode_at, so they agree on
 * where an ill-formed stretch ends. A step is at least one byte long even on bad input, which is
 * what makes their loops end.
 */
#include "core/utf8.hpp"

#include <cstdint>

namespace vlm::utf8 {
namespace {

struct ByteRange {
  std::uint8_t low;
  std::uint8_t high;
  bool contains(std::uint8_t byte) const { return byte >= low && byte <= high; }
};

constexpr ByteRange kContinuation{0x80, 0xBF};

// The length a lead byte announces and the range its second byte must fall in (Unicode's
// table of well-formed byte sequences); later bytes are plain continuation bytes.
struct LeadByte {
  std::size_t length;  // 0: never a lead byte
  ByteRange second;
};

// The narrowed second ranges shut out what the lead alone would let through: overlong forms after
// E0 and F0, surrogates after ED, values above 10FFFF after F4. ED has to be tested before the
// range E1 to EF that contains it.
LeadByte classify_lead(std::uint8_t byte) {
  if (byte < 0x80) return {1, kContinuation};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, kContinuation};
  if (byte == 0xE0) return {3, {0xA0, 0xBF}};
  if (byte == 0xED) return {3, {0x80, 0x9F}};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, kContinuation};
  if (byte == 0xF0) return {4, {0x90, 0xBF}};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, kContinuation};
  if (byte == 0xF4) return {4, {0x80, 0x8F}};
  return {0, kContinuation};
}

// Indexed by sequence length; strips the bits that mark the length, so E2 with length 3 leaves 2.
// Entry 0 is not reached, because decode_at returns first.
constexpr std::uint8_t kLeadPayloadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

Step decode_at(std::string_view bytes, std::size_t at) {
  const auto lead_byte = static_cast<std::uint8_t>(bytes[at]);
  const LeadByte lead = classify_lead(lead_byte);
  if (lead.length == 0) return {kReplacementCharacter, 1, false};
  char32_t value = lead_byte & kLeadPayloadMask[lead.length];
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (at + i >= bytes.size()) return {kReplacementCharacter, i, false};
    const auto next = static_cast<std::uint8_t>(bytes[at + i]);
    const ByteRange& allowed = i == 1 ? lead.second : kContinuation;
    // The offending byte is left out of the length, so the next step reads it as a possible lead.
    // E2 82 41 gives one U+FFFD of length 2, then the letter A.
    if (!allowed.contains(next)) return {kReplacementCharacter, i, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3Fu);
  }
  return {value, lead.length, true};
}

std::u32string decode(std::string_view bytes) {
  std::u32string out;
  // There are never more code points than bytes, so this one reservation is enough.
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = decode_at(bytes, at);
    out.push_back(step.code_point);
    at += step.length;
  }
  return out;
}

// Writes the shortest form for the value: 0xE9 is below 0x800 and becomes C3 A9.
void append(std::string& out, char32_t c) {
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

std::string encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append(out, c);
  return out;
}

std::string replace_invalid(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = decode_at(bytes, at);
    if (step.well_formed) {
      text.append(bytes.substr(at, step.length));
    } else {
      append(text, kReplacementCharacter);
    }
    at += step.length;
  }
  return text;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Step step = decode_at(text, begin);
    if (!step.well_formed || !is_white_space(step.code_point)) break;
    begin += step.length;
  }
  // From the end: step back over a well-formed sequence that ends exactly there.
  std::size_t end = text.size();
  while (end > begin) {
    bool trimmed = false;
    // Tries starts one to four bytes back until a sequence fills exactly that stretch. U+3000 (E3
    // 80 80) is found at three. In a space followed by a stray 80, the space decodes at two back
    // but has length 1, so nothing is trimmed.
    for (std::size_t back = 1; back <= 4 && back <= end - begin; ++back) {
      const Step step = decode_at(text, end - back);
      if (step.well_formed && step.length == back) {
        if (is_white_space(step.code_point)) {
          end -= back;
          trimmed = true;
        }
        break;
      }
    }
    if (!trimmed) break;
  }
  return text.substr(begin, end - begin);
}

}  // namespace vlm::utf8
