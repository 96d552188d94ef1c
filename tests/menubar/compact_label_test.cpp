/*
 * Feeds tables of text through compact_label and compares each result with an exact string. Outer
 * Unicode white space is dropped first, invalid bytes turn into U+FFFD, and the remaining code
 * points are counted against the limit. Text within the limit comes back whole; longer text keeps
 * one code point fewer than the limit and gains three dots, so a text cut at 42 ends up 44 long.
 */
#include "menubar/compact_label.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vlm::menubar::compact_label;

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(CompactLabel, CutsAtTheLimitCountingCharactersNotBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const std::string ascii41 = repeat("a", 41);
  // 42 letters and a space are the 43 characters kept at limit 44. Trimming comes before the cut,
  // so the space in front of the dots stays.
  const std::string cases_artist43 = repeat("b", 42) + " ";
  // Counting is by code point, not by visible letter: 22 pairs of e and a combining accent are 44,
  // and the 41 kept are 20 pairs plus a bare e.
  const std::vector<Case> cases = {
      {"42 ascii at limit 42 stays whole", repeat("a", 42), 42, repeat("a", 42)},
      {"43 ascii keeps 41 then dots", repeat("a", 43), 42, ascii41 + "..."},
      {"44 at limit 44 stays whole", repeat("b", 44), 44, repeat("b", 44)},
      {"45 with a space as 43rd keeps that space", cases_artist43 + "cc", 44,
       cases_artist43 + "..."},
      {"42 accented letters (84 bytes) stay whole", repeat("é", 42), 42, repeat("é", 42)},
      {"43 accented letters are cut between letters", repeat("é", 43), 42, repeat("é", 41) + "..."},
      {"42 Cyrillic letters stay whole", repeat("Ж", 42), 42, repeat("Ж", 42)},
      {"43 Japanese characters are cut", repeat("音", 43), 42, repeat("音", 41) + "..."},
      {"astral characters count once each", repeat("🎧", 43), 42, repeat("🎧", 41) + "..."},
      {"decomposed accents count as two characters", repeat("e\u0301", 22), 42,
       repeat("e\u0301", 20) + "e..."},
      {"outer white space is not counted", "   " + repeat("a", 42) + "\t\n", 42, repeat("a", 42)},
      {"inner white space is kept", "  Night  Drive  ", 42, "Night  Drive"},
      {"empty stays empty", "", 42, ""},
      {"only white space becomes empty", " \t\u00a0\u3000 ", 42, ""},
      {"limit 1 keeps no character", "ab", 1, "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compact_label(c.text, c.limit), c.expected);
  }
}

TEST(CompactLabel, TrimsUnicodeWhiteSpaceButNotOtherInvisibleCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // U+200B and U+FEFF are invisible too, but lack the Unicode White_Space property, so trimming
  // leaves them in place.
  const std::vector<Case> cases = {
      {"no-break space", "\u00a0Title\u00a0", "Title"},
      {"ideographic space", "\u3000Title\u3000", "Title"},
      {"em space and line separator", "\u2003Title\u2028", "Title"},
      {"next line (U+0085)", "\u0085Title\u0085", "Title"},
      {"narrow no-break space", "\u202fTitle\u205f", "Title"},
      {"zero-width space is not white space", "\u200bTitle\u200b", "\u200bTitle\u200b"},
      {"byte order mark is not white space", "\ufeffTitle", "\ufeffTitle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compact_label(c.text, 42), c.expected);
  }
}

TEST(CompactLabel, InvalidUtf8BytesBecomeReplacementCharactersCountedOnce) {
  // A cut must never split a sequence or pass broken UTF-8 on to the menu.
  EXPECT_EQ(compact_label("ab\xff"
                          "cd",
                          42),
            "ab\uFFFDcd");
  EXPECT_EQ(compact_label(repeat("a", 40) + "\xc3", 42), repeat("a", 40) + "\uFFFD");
  // Each lone lead byte becomes its own U+FFFD before counting, so 43 of them exceed the limit and
  // 41 remain.
  EXPECT_EQ(compact_label(repeat("\xe2", 43), 42), repeat("\uFFFD", 41) + "...");
  EXPECT_EQ(compact_label("\xed\xa0\x80", 42), "\uFFFD\uFFFD\uFFFD");  // a lone surrogate
  EXPECT_EQ(compact_label("\xc0\xaf", 42), "\uFFFD\uFFFD");            // an overlong '/'
  // A truncated sequence is one character, so these 42 fit.
  EXPECT_EQ(compact_label(repeat("a", 40) + "\xe2\x82x", 42), repeat("a", 40) + "\uFFFDx");
}

}  // namespace
