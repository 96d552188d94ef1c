/*
 * Validates UTF-8 by hand in order to trim white space and to replace broken bytes. Both public
 * functions walk the text with one sequence check, whose positive result is a valid length and
 * whose negative result is the number of bad bytes to treat as a unit. Trimming stops at bad
 * bytes, while replacement steps over them and continues.
 */
#include "station/unicode_text.hpp"

#include <cstdint>
#include <optional>

namespace vlm::station {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct ByteRange {
  std::uint8_t low;
  std::uint8_t high;
  bool contains(std::uint8_t byte) const { return byte >= low && byte <= high; }
};

constexpr ByteRange continuation{0x80, 0xBF};

// The accepted range of the byte after a lead byte (Unicode's table of well-formed
// sequences); later bytes are always plain continuation bytes.
struct LeadByte {
  int length;  // 0: never valid as a lead byte
  ByteRange second;
};

// The narrowed second-byte ranges shut out encodings that look complete but are not valid: 0xE0
// and 0xF0 would allow overlong forms, 0xED surrogates, and 0xF4 values above U+10FFFF.
LeadByte classify_lead(std::uint8_t byte) {
  if (byte < 0x80) return {1, continuation};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, continuation};
  if (byte == 0xE0) return {3, {0xA0, 0xBF}};
  if (byte == 0xED) return {3, {0x80, 0x9F}};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, continuation};
  if (byte == 0xF0) return {4, {0x90, 0xBF}};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, continuation};
  if (byte == 0xF4) return {4, {0x80, 0x8F}};
  return {0, continuation};
}

// Length of the valid sequence at `at`, or, when it is not valid, the negated length of
// its maximal ill-formed subpart (at least 1).
int sequence_at(std::string_view bytes, std::size_t at) {
  const auto byte = static_cast<std::uint8_t>(bytes[at]);
  const LeadByte lead = classify_lead(byte);
  if (lead.length == 0) return -1;
  for (int i = 1; i < lead.length; ++i) {
    // For the bytes E2 82 41 the check fails at i = 2 and gives -2: the first two bytes form one
    // bad unit, and 41 is examined afresh as a letter.
    if (at + i >= bytes.size()) return -i;
    const auto next = static_cast<std::uint8_t>(bytes[at + i]);
    const ByteRange& allowed = i == 1 ? lead.second : continuation;
    if (!allowed.contains(next)) return -i;
  }
  return lead.length;
}

// Does no checking of its own: `length` must be the positive result of sequence_at for the same
// position.
std::uint32_t decode_valid(std::string_view bytes, std::size_t at, int length) {
  const auto b = [&](int i) { return static_cast<std::uint8_t>(bytes[at + i]); };
  switch (length) {
    case 1:
      return b(0);
    case 2:
      return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
    case 3:
      return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    default:
      return (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
  }
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Where the valid sequence ending just before `end` starts, if there is one.
std::optional<std::size_t> start_of_sequence_before(std::string_view text, std::size_t end) {
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    const std::size_t start = end - back;
    // The length must match exactly, so that the sequence ends at `end`. For a text ending in E3
    // 80 80, stepping back one or two bytes lands on a continuation byte and is refused; three
    // bytes back gives length 3 and a match.
    if (sequence_at(text, start) == static_cast<int>(back)) return start;
  }
  return std::nullopt;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const int length = sequence_at(text, begin);
    if (length <= 0 || !is_white_space(decode_valid(text, begin, length))) break;
    begin += static_cast<std::size_t>(length);
  }
  std::size_t end = text.size();
  while (end > begin) {
    const auto start = start_of_sequence_before(text, end);
    // Keeps `end` from dropping below `begin`, where the unsigned subtraction in the final substr
    // would wrap.
    if (!start || *start < begin) break;
    if (!is_white_space(decode_valid(text, *start, static_cast<int>(end - *start)))) break;
    end = *start;
  }
  return text.substr(begin, end - begin);
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string text;
  // Only a first estimate: one stray byte grows to three, so the text can outgrow it.
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const int length = sequence_at(bytes, at);
    if (length > 0) {
      text.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      text.append(replacement_character);
      // A negative result is at least one byte long, so the loop always advances.
      at += static_cast<std::size_t>(-length);
    }
  }
  return text;
}

}  // namespace vlm::station
