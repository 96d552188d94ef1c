/*
 * Checks that the files embedded in the program match the built page on disk and are found by
 * their absolute path. One test walks the build directory and compares bytes; the others look up
 * fixed paths for content type, for the root page, and for names or data that must give no result.
 */
#include "shell/assets/asset_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vlm::shell {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AssetStore, ServesEveryBuiltPageFileUnchanged) {
  const AssetStore store(embedded_assets());
  const fs::path dist = VLM_PAGE_DIST;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // The lookup key is the path below the build directory with a leading slash, so
    // DIST/assets/play.png becomes /assets/play.png.
    const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
    const auto served = store.find(path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->bytes, read_file(entry.path())) << path;
  }
  // Each file on disk was found above, so equal counts also rule out table entries with no file
  // behind them.
  EXPECT_EQ(files, store.size());
  EXPECT_GT(files, 0u);
}

TEST(AssetStore, TypesAndIndex) {
  const AssetStore store(embedded_assets());
  const auto index = store.find("/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->mime_type, "text/html");
  const auto root = store.find("/");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->bytes, index->bytes);
  const auto play = store.find("/assets/play.png");
  ASSERT_TRUE(play.has_value());
  EXPECT_EQ(play->mime_type, "image/png");
}

TEST(AssetStore, PathsOutsideTheTableAreNotFound) {
  const AssetStore store(embedded_assets());
  // Lookup goes by exact text: letter case, percent escapes, dot segments, a query or a doubled
  // slash each make a miss.
  for (const char* path :
       {"/missing.html", "index.html", "/assets/../index.html", "/../index.html",
        "/assets/%2e%2e/index.html", "/index.html/", "/INDEX.HTML", "//index.html",
        "/index.html?x=1", "/assets", "/assets/", "/%2Fetc%2Fpasswd", "/../../etc/passwd"}) {
    EXPECT_FALSE(store.find(path).has_value()) << path;
  }
}

TEST(AssetStore, CorruptedEntryIsNotServed) {
  static const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  // The path looked up is in the table, so the miss comes from the bytes and not from the name.
  const EmbeddedAsset table[] = {{"/broken.js", "text/javascript", garbage, sizeof(garbage), 10}};
  const AssetStore store(table);
  EXPECT_FALSE(store.find("/broken.js").has_value());
}

}  // namespace
}  // namespace vlm::shell
