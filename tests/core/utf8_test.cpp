/*
 * Pins down trimming, repair, decoding and encoding of UTF-8 with tables of raw bytes and expected
 * results. Repair and decoding are held to the same rule: an ill-formed stretch becomes one U+FFFD
 * per maximal subpart, while valid text passes unchanged. Encoding is checked as the inverse of
 * decoding for valid input.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vlm::utf8 {
namespace {

// U+FFFD itself in UTF-8, three bytes long.
const std::string fffd = "\xEF\xBF\xBD";

TEST(TrimWhiteSpace, RemovesEveryKindOfWhiteSpaceAtBothEnds) {
  struct Case {
    // Some literals in these tables are split after a hex escape because the escape takes in every
    // hex digit that follows: a "c" directly after \xA0 would be read as part of the number.
    std::string text;
    std::string expected;
  } cases[] = {
      {"  key  ", "key"},
      {"\t\n\v\f\rkey\r\n", "key"},
      {"\xC2\xA0key\xC2\x85", "key"},                  // no-break space, next line
      {"\xE2\x80\x83key\xE3\x80\x80", "key"},          // em space, ideographic space
      {"\xE1\x9A\x80k\xE2\x80\xA8\xE2\x80\xA9", "k"},  // ogham space, line/paragraph separator
      {"\xE2\x80\xAF\xE2\x81\x9Fkey\xE2\x80\x8A", "key"},
      {"a b\xC2\xA0"
       "c",
       "a b\xC2\xA0"
       "c"},  // inner white space stays
      {"   ", ""},
      {"", ""},
      // Not white space: zero-width space, byte order mark, a stray byte.
      {"\xE2\x80\x8Bkey\xEF\xBB\xBF", "\xE2\x80\x8Bkey\xEF\xBB\xBF"},
      {" \xA0key\xC2 ", "\xA0key\xC2"},
      {" \xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.text), c.expected) << c.text;
}

// A truncated sequence counts once as far as its bytes could still begin a valid character, so F0
// 9F 8E gives one replacement. F4 90 80 80 gives four: F4 allows no second byte above 8F, so it
// stands alone and each continuation byte after it is stray.
TEST(ReplaceInvalid, ReplacesEachMaximalSubpartOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"valid text untouched", "<rss>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5</rss>",
       "<rss>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5</rss>"},
      {"lone Latin-1 byte", "caf\xE9 ok", "caf" + fffd + " ok"},
      {"stray continuation bytes",
       "a\x80\xBF"
       "b",
       "a" + fffd + fffd + "b"},
      {"overlong lead bytes", "\xC0\xAF\xC1\xBF", fffd + fffd + fffd + fffd},
      {"truncated three-byte sequence",
       "\xE2\x82"
       "x",
       fffd + "x"},
      {"truncated at the end", "ab\xF0\x9F\x8E", "ab" + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"overlong three-byte", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"invalid lead bytes", "\xF5\xFE\xFF", fffd + fffd + fffd},
      {"lead then new lead", "\xE2\xC3\xA9", fffd + "\xC3\xA9"},
      {"Unicode's own example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + fffd + fffd + fffd + "b" + fffd + "c" + fffd + fffd + "d"},
      {"nul byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_invalid(c.bytes), c.expected) << c.name;
}

// The worked examples of the Unicode standard's chapter on U+FFFD substitution of maximal
// subparts: what each byte stretch decodes to, one code point per entry.
TEST(Decode, FollowsTheStandardsExamplesOfMaximalSubparts) {
  // Short name that keeps the rows countable. In the truncated row, E1 80, E2, F0 91 92 and F1 BF
  // are four subparts, hence four entries before the A.
  constexpr char32_t r = kReplacementCharacter;
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"mixed",
       "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {U'a', r, r, r, U'b', r, U'c', r, r, U'd'}},
      {"non-shortest forms",
       "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41",
       {r, r, r, r, r, r, r, r, U'A'}},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", {r, r, r, r, r, r, r, r, U'A'}},
      {"beyond U+10FFFF",
       "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",
       {r, r, r, r, r, U'A', r, r, U'B'}},
      {"truncated sequences", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", {r, r, r, r, U'A'}},
      {"well-formed at every length",
       "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5",
       {U'A', U'\u00E9', U'\u20AC', U'\U0001F3B5'}},
      {"edges of the ranges",
       "\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xED\x9F\xBF",
       {U'\uFFFF', U'\U0010FFFF', U'\uD7FF'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.expected) << c.name;
}

TEST(Encode, RoundTripsWhatDecodeReads) {
  const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7";
  EXPECT_EQ(encode(decode(text)), text);
  // Ill-formed input does not round-trip: the two bytes E2 82 decode to one U+FFFD, which encodes
  // as three bytes.
  EXPECT_EQ(encode(decode("\xE2\x82x")), fffd + "x");
}

}  // namespace
}  // namespace vlm::utf8
