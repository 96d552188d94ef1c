// Reading bundle manifests (they also arrive inside downloaded archives) and comparing a folder
// with what its manifest lists.
#include <gtest/gtest.h>

#include "update/bundle_manifest.hpp"
#include "update_fixtures.hpp"

namespace vlm::update {
namespace {

namespace fs = std::filesystem;
using namespace vlm::update::testing;

// Pastes both parts in unescaped, so they must be JSON text already. The default head is valid,
// which lets a test vary the file list alone.
std::string manifest_with(
    const std::string& files_json,
    const std::string& head = R"("format": 1, "identifier": "org.example.player",
                               "version": "0.1.5", "platform": "linux-x86_64-app")") {
  return "{" + head + ", \"files\": " + files_json + "}";
}

// An unknown key is skipped, so a manifest with later additions still reads.
TEST(BundleManifest, ReadsWhatTheInstallRulesWrite) {
  const auto manifest = parse_bundle_manifest(R"({
  "format": 1,
  "identifier": "org.example.player",
  "version": "0.1.5-rc.1",
  "platform": "linux-x86_64-app",
  "added-later": {"ignored": true},
  "files": [
    "share/icons/hicolor/48x48/apps/org.example.player.png",
    "bin/radio-velmora-player"
  ]
})");
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  EXPECT_EQ(manifest->identifier, "org.example.player");
  EXPECT_EQ(manifest->version.to_string(), "0.1.5-rc.1");
  EXPECT_EQ(manifest->platform, "linux-x86_64-app");
  // The input names the share file first; the result is sorted, with bin in front.
  EXPECT_EQ(manifest->files,
            (std::vector<std::string>{"bin/radio-velmora-player",
                                      "share/icons/hicolor/48x48/apps/org.example.player.png"}));
  // Holds every parent of every listed file, down to the top. The last entry is the folder of the
  // manifest itself, which is there although no listed file lies in it.
  EXPECT_EQ(manifest->folders,
            (std::set<std::string>{"bin", "share", "share/icons", "share/icons/hicolor",
                                   "share/icons/hicolor/48x48", "share/icons/hicolor/48x48/apps",
                                   "share/radio-velmora-player"}));
}

// Paths are judged as text, so "bin//x" and "./bin/x" are refused even though a file system would
// accept them. The size limit is applied before parsing: the oversized text is nothing but spaces,
// yet it is reported as too large and not as bad JSON. Likewise, deep nesting is reported before
// the check that the document is an object.
TEST(BundleManifest, RefusesWhatItCannotTrust) {
  // A valid head for the rows about the file list, so the list is the only thing wrong with them.
  const std::string good_head =
      R"("format": 1, "identifier": "org.example.player", "version": "0.1.5", "platform": "linux-x86_64-app")";
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"not JSON", "{\"format\": 1", "Invalid bundle manifest: "},
      {"an array", "[]", "Invalid bundle manifest: not a JSON object"},
      {"no format", R"({"identifier": "a", "files": []})",
       "Invalid bundle manifest: missing field `format`"},
      {"format 2",
       manifest_with("[]",
                     R"("format": 2, "identifier": "a", "version": "1.0.0", "platform": "p")"),
       "Invalid bundle manifest: only format 1 is known"},
      {"format as text",
       manifest_with("[]",
                     R"("format": "1", "identifier": "a", "version": "1.0.0", "platform": "p")"),
       "Invalid bundle manifest: only format 1 is known"},
      {"no identifier", manifest_with("[]", R"("format": 1, "version": "1.0.0", "platform": "p")"),
       "Invalid bundle manifest: missing field `identifier`"},
      {"identifier with a slash",
       manifest_with("[]",
                     R"("format": 1, "identifier": "a/b", "version": "1.0.0", "platform": "p")"),
       "Invalid bundle manifest: the identifier is not a reverse-domain name"},
      {"bad version",
       manifest_with("[]", R"("format": 1, "identifier": "a", "version": "1.0", "platform": "p")"),
       "Invalid bundle manifest: "},
      {"platform with spaces",
       manifest_with(
           "[]", R"("format": 1, "identifier": "a", "version": "1.0.0", "platform": "linux x86")"),
       "Invalid bundle manifest: the platform is not a platform key"},
      {"files not an array", manifest_with(R"("bin/x")", good_head),
       "Invalid bundle manifest: invalid type for field `files`: expected an array"},
      {"a number listed", manifest_with("[1]", good_head),
       "Invalid bundle manifest: a listed file is not a string"},
      {"absolute", manifest_with(R"(["/etc/passwd"])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"climbs", manifest_with(R"(["bin/../../x"])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"dot part", manifest_with(R"(["./bin/x"])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"empty part", manifest_with(R"(["bin//x"])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"trailing slash", manifest_with(R"(["bin/"])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"empty", manifest_with(R"([""])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"control character", manifest_with(R"(["bin/a\nb"])", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"twice", manifest_with(R"(["bin/x", "bin/x"])", good_head),
       "Invalid bundle manifest: it lists a file twice: bin/x"},
      {"a file that is also a folder", manifest_with(R"(["bin", "bin/x"])", good_head),
       "Invalid bundle manifest: it lists a file that also holds other files: bin"},
      {"itself", manifest_with(R"(["share/radio-velmora-player/bundle-manifest.json"])", good_head),
       "Invalid bundle manifest: it lists itself"},
      {"too long a path",
       manifest_with("[\"" + std::string(max_manifest_path_bytes + 1, 'a') + "\"]", good_head),
       "Invalid bundle manifest: a listed path is not a plain relative path"},
      {"too large", std::string(max_manifest_bytes + 1, ' '),
       "Invalid bundle manifest: larger than 8 MiB"},
      {"too deep", std::string(1000, '[') + std::string(1000, ']'),
       "Invalid bundle manifest: JSON nesting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto manifest = parse_bundle_manifest(c.text);
    ASSERT_FALSE(manifest.ok());
    // Compares the start only, since some rows end in text from the JSON or version parser.
    EXPECT_TRUE(manifest.error().starts_with(c.error)) << manifest.error();
  }
}

TEST(BundleManifest, TooManyFilesAreRefused) {
  std::string files = "[";
  // The <= gives one name more than the limit, f0 up to f followed by the limit. The names all
  // differ, so the rule against listing a file twice cannot be what refuses them.
  for (std::size_t i = 0; i <= max_manifest_files; ++i)
    files += (i ? ",\"f" : "\"f") + std::to_string(i) + "\"";
  const auto manifest = parse_bundle_manifest(manifest_with(files + "]"));
  ASSERT_FALSE(manifest.ok());
  EXPECT_EQ(manifest.error(), "Invalid bundle manifest: it lists too many files");
}

// Each change is made to a newly built folder and judged in both modes. The modes disagree only
// about a listed file that is gone: an installed folder may lack it, an unpacked update may not.
// Unlisted files and folders are refused in both, even when a folder is empty.
TEST(BundleManifest, FolderComparison) {
  TempFolder work;
  const fs::path folder = work.path() / "bundle";
  const auto manifest =
      parse_bundle_manifest(manifest_with(R"(["bin/p", "share/a/b.txt", "lib/link"])"));
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  // Builds a folder that matches the manifest exactly. lib/link is a symbolic link listed like a
  // file, and the manifest is written too although its list does not name it; the "exact" row
  // shows that both are accepted.
  auto fresh = [&] {
    // Makes the rows independent of each other. remove_all deletes a symbolic link itself and
    // leaves what it points to alone.
    fs::remove_all(folder);
    write_file(folder / "bin/p", "p", 0755);
    write_file(folder / "share/a/b.txt", "b");
    fs::create_directories(folder / "lib");
    fs::create_symlink("../bin/p", folder / "lib/link");
    write_file(folder / bundle_manifest_path, "{}");
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* may_be_missing;  // the error for an installed folder, "" when it passes
    const char* all_present;     // the same for an unpacked update
  } cases[] = {
      {"exact", [] {}, "", ""},
      {"a listed file removed", [&] { fs::remove(folder / "share/a/b.txt"); }, "",
       "lacks a file its bundle manifest lists: share/a/b.txt"},
      {"an unlisted file", [&] { write_file(folder / "share/a/c.txt", "c"); },
       "holds a file its bundle manifest does not list: share/a/c.txt",
       "holds a file its bundle manifest does not list: share/a/c.txt"},
      {"an unlisted empty folder", [&] { fs::create_directories(folder / "share/other"); },
       "holds a folder its bundle manifest does not list: share/other",
       "holds a folder its bundle manifest does not list: share/other"},
      {"a listed file that is a folder",
       [&] {
         // The path is listed, but as a file. The listed file is now missing as well, yet both
         // modes report the unlisted folder, so what is there too much is reported before what is
         // lacking.
         fs::remove(folder / "bin/p");
         fs::create_directories(folder / "bin/p");
       },
       "holds a folder its bundle manifest does not list: bin/p",
       "holds a folder its bundle manifest does not list: bin/p"},
      {"a link to a folder outside is not followed",
       [&] {
         // The new link points to the folder that contains the bundle. Following it would turn up
         // unlisted entries, so passing in both modes shows that the link counts as the listed
         // entry and its target is not looked at.
         fs::remove(folder / "lib/link");
         fs::create_directory_symlink(work.path(), folder / "lib/link");
       },
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.change();
    // Both modes judge the same changed folder, which works because the check leaves it as it was.
    for (const auto& [listed, expected] : {std::pair{ListedFiles::may_be_missing, c.may_be_missing},
                                           std::pair{ListedFiles::all_present, c.all_present}}) {
      const Status status = check_folder_against_manifest(folder, *manifest, listed);
      if (std::string(expected).empty()) {
        EXPECT_TRUE(status.ok()) << status.error();
      } else {
        ASSERT_FALSE(status.ok());
        // The error begins with the folder's path, which is known only at run time, so the table
        // holds just the rest of the sentence.
        EXPECT_EQ(status.error(), "The folder " + folder.string() + " " + expected);
      }
    }
  }
}

// A link is refused even when it leads to a good manifest, so what is read is a file of the folder
// itself.
TEST(BundleManifest, ReadingRefusesALinkedManifest) {
  TempFolder work;
  // Valid content with an empty list, so the link is the only reason left for the refusal.
  write_file(work.path() / "elsewhere.json", manifest_with("[]"));
  // The link's parent folder has to exist before the link can be created.
  fs::create_directories((work.path() / "bundle" / bundle_manifest_path).parent_path());
  fs::create_symlink(work.path() / "elsewhere.json", work.path() / "bundle" / bundle_manifest_path);
  const auto linked = read_bundle_manifest(work.path() / "bundle");
  ASSERT_FALSE(linked.ok());
  EXPECT_TRUE(linked.error().starts_with("Could not read the bundle manifest")) << linked.error();

  // The folder does not exist at all. That gets the sentence for a missing manifest, which names
  // the expected place, and not the one for a manifest that could not be read.
  const auto missing = read_bundle_manifest(work.path() / "nothing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "The folder " + (work.path() / "nothing").string() +
                " has no bundle manifest (share/radio-velmora-player/bundle-manifest.json)");
}

}  // namespace
}  // namespace vlm::update
