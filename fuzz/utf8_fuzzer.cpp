// The host's UTF-8 decoder on any bytes, checked step by step against a reference written from
// Unicode's definition (shortest form, no surrogates, at most U+10FFFF, maximal subparts), and
// the replacing, encoding and trimming built on it checked against each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utf8.hpp"

namespace {

using vlm::utf8::Step;

// Aborting, instead of returning an error, is what makes libFuzzer report the input as a crash and
// keep it.
void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "utf8 fuzzer: %s\n", what);
  std::abort();
}

// The surrogates D800 to DFFF are code points but not scalar values, so U+D7FF and U+E000 pass
// while U+D800 does not.
bool is_scalar_value(char32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }

// Whether `count` bytes from `at` start some well-formed sequence of `length` bytes: the code
// points reachable by completing them must meet the scalar values of that length.
bool completable(std::string_view bytes, std::size_t at, std::size_t count, std::size_t length) {
  // Both tables are indexed by sequence length. kShortest holds the lowest code point that needs
  // that many bytes, which is how overlong forms are caught; kLeadBits masks the payload bits of
  // the lead byte.
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  static constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t low = static_cast<std::uint8_t>(bytes[at]) & kLeadBits[length];
  for (std::size_t i = 1; i < count; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[at + i]);
    if ((byte & 0xC0) != 0x80) return false;
    low = (low << 6) | (byte & 0x3F);
  }
  // The bits still to come are taken as all zeros for low and all ones for high. With E0 80 of a
  // three-byte sequence, 6 bits are free, so the range is 0 to 3F; low is raised to 800, passes
  // high, and the prefix is refused as overlong.
  const unsigned free_bits = 6 * static_cast<unsigned>(length - count);
  low <<= free_bits;
  char32_t high = low | ((char32_t{1} << free_bits) - 1);
  if (low < kShortest[length]) low = kShortest[length];
  if (high > 0x10FFFF) high = 0x10FFFF;
  if (low > high) return false;
  // Refused only if the whole range is surrogates. ED alone reaches D000 to DFFF and stays
  // completable, but ED A0 narrows it to D800 to D83F and fails.
  return !(low >= 0xD800 && high <= 0xDFFF);
}

// Needs at to be inside bytes, since the lead byte is read unchecked. Continuation bytes 80 to BF
// and leads F8 to FF give length 0 and become a one-byte replacement.
Step reference_step(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  if (lead < 0x80) return {lead, 1, true};
  const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
  if (length == 0) return {vlm::utf8::kReplacementCharacter, 1, false};
  std::size_t count = 0;
  // Grows the prefix a byte at a time while it can still be completed, testing the bound before
  // the byte is read. For E2 82 41 it stops at 2, so the two bytes make one replacement and 41 is
  // decoded on its own.
  while (count < length && at + count < bytes.size() && completable(bytes, at, count + 1, length))
    ++count;
  // Leads such as C0 or F5 fail with count 0; consuming one byte anyway keeps the caller's loop
  // moving.
  if (count < length) return {vlm::utf8::kReplacementCharacter, count ? count : 1, false};
  // The shift leaves the lead's payload bits: for length 3, FF >> 4 is 0F.
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (bytes[at + i] & 0x3F);
  return {value, length, true};
}

bool well_formed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Step step = vlm::utf8::decode_at(text, at);
    if (!step.well_formed) return false;
    at += step.length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  bool valid = true;
  std::u32string expected;
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = vlm::utf8::decode_at(bytes, at);
    const Step reference = reference_step(bytes, at);
    // These comparisons come before at advances: the reference length is at least 1, so equal
    // lengths also guarantee that the loop ends.
    check(step.well_formed == reference.well_formed, "well-formedness differs from the reference");
    check(step.length == reference.length, "step length differs from the reference");
    check(step.code_point == reference.code_point, "code point differs from the reference");
    check(is_scalar_value(step.code_point), "a decoded code point is not a scalar value");
    if (step.well_formed) {
      std::string again;
      vlm::utf8::append(again, step.code_point);
      check(again == bytes.substr(at, step.length), "a well-formed step does not encode back");
    }
    // Tracked by flag and not by looking for U+FFFD, because that character may itself appear
    // well-formed in the input.
    valid &= step.well_formed;
    expected.push_back(step.code_point);
    at += step.length;
  }

  const std::u32string decoded = vlm::utf8::decode(bytes);
  check(decoded == expected, "decode differs from its steps");
  const std::string replaced = vlm::utf8::replace_invalid(bytes);
  check(vlm::utf8::encode(decoded) == replaced, "encode(decode(x)) differs from replace_invalid");
  check(well_formed(replaced), "replace_invalid left ill-formed bytes");
  check(vlm::utf8::replace_invalid(replaced) == replaced, "replace_invalid is not idempotent");
  check(vlm::utf8::decode(replaced) == decoded, "replacing changed the decoded text");
  if (valid) check(replaced == bytes, "well-formed input was changed");

  const std::string_view trimmed = vlm::utf8::trim_white_space(bytes);
  check(vlm::utf8::trim_white_space(trimmed) == trimmed, "trimming is not idempotent");
  if (!bytes.empty()) {
    check(trimmed.data() >= bytes.data() &&
              trimmed.data() + trimmed.size() <= bytes.data() + bytes.size(),
          "trimming answered bytes outside the text");
    // What was cut from either end is well-formed white space and nothing else.
    const auto offset = static_cast<std::size_t>(trimmed.data() - bytes.data());
    // Ill-formed bytes in a cut piece decode to U+FFFD, which is not white space, so cutting them
    // fails here too.
    for (std::string_view cut : {bytes.substr(0, offset), bytes.substr(offset + trimmed.size())})
      for (char32_t c : vlm::utf8::decode(cut))
        check(vlm::utf8::is_white_space(c), "trimming cut text that is not white space");
  }
  if (!trimmed.empty()) {
    const Step first = vlm::utf8::decode_at(trimmed, 0);
    check(!first.well_formed || !vlm::utf8::is_white_space(first.code_point),
          "trimmed text starts with white space");
  }
  return 0;
}
