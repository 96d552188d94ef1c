// Files compiled into the executable come back byte for byte: the real embeds and a fixture of
// bytes that trip up a generated literal (every byte value, escapes followed by digits and hex
// letters, quotes, backslashes, trigraph look-alikes, a final zero).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "menubar/menu_bar_glyph.hpp"

namespace vlm::testing {
std::span<const unsigned char> awkward_bytes();
}  // namespace vlm::testing

namespace {

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedFile, BytesMatchTheirSourceFile) {
  const struct {
    std::span<const unsigned char> embedded;
    std::string source;
  } cases[] = {
      {vlm::testing::awkward_bytes(), VLM_TEST_AWKWARD_BYTES},
      {vlm::menubar::menu_bar_glyph_png(), VLM_TEST_GLYPH_PNG},
      {vlm::config::app_icon_png(), VLM_TEST_APP_ICON_PNG},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> expected = read_bytes(c.source);
    ASSERT_FALSE(expected.empty()) << c.source;
    EXPECT_EQ(std::vector<unsigned char>(c.embedded.begin(), c.embedded.end()), expected)
        << c.source;
  }
}

}  // namespace
