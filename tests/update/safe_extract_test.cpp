// Unpacking update archives: what lands where, and which archives are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "update/safe_extract.hpp"
#include "update_fixtures.hpp"

namespace vlm::update {
namespace {

namespace fs = std::filesystem;
using namespace vlm::update::testing;
using Kind = ArchiveEntry::Kind;

// The span borrows the text, so the string must outlive its use. A temporary works as a direct
// call argument, because it lives until the whole call expression ends.
std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The destination sits two folders below the temporary one, so a path that climbs out by a level
// or two still lands inside `work`, where expect_nothing_outside can find it. For example
// app/../../escape.txt would become inner/escape.txt.
class SafeExtract : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(destination()); }
  fs::path destination() const { return work.path() / "inner" / "unpack"; }
  Result<fs::path> extract(const std::string& archive) {
    // Table tests remove the destination after each row, so it is made again here.
    fs::create_directories(destination());
    return extract_single_folder_archive(bytes_of(archive), destination());
  }
  // Nothing may appear beside the destination, whatever the archive held.
  void expect_nothing_outside() {
    // Relative to the destination, a path outside begins with "..": inner/escape.txt gives
    // ../escape.txt. The destination's parent gives ".." too, but it belongs there and is exempt.
    // fs::relative resolves symlinks, so a leftover link that leads outside is caught as well.
    for (const auto& item : fs::recursive_directory_iterator(work.path())) {
      const auto relative = fs::relative(item.path(), destination());
      EXPECT_TRUE(item.path() == destination().parent_path() || *relative.begin() != "..")
          << "written outside: " << item.path();
    }
  }
  TempFolder work;
};

TEST_F(SafeExtract, UnpacksOneFolderWithModesAndInsideLinks) {
  // A hard link names its target from the archive's root, a symlink from its own folder; hence
  // app/lib/data.txt against ../lib/data.txt. The leading ./ in the last entry must not count as a
  // second top-level entry.
  const auto folder = extract(make_archive({
      {"app/", Kind::folder, "", 0755},
      {"app/bin/radio-velmora-player", Kind::file, "#!/bin/sh\n", 06755},
      {"app/lib/data.txt", Kind::file, "data"},
      {"app/lib/same.txt", Kind::hardlink, "app/lib/data.txt"},
      {"app/share/data-link", Kind::symlink, "../lib/data.txt"},
      {"./app/share/dot.txt", Kind::file, "dot"},
  }));
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(*folder, fs::canonical(destination()) / "app");
  EXPECT_EQ(read_file(*folder / "lib/same.txt"), "data");
  EXPECT_EQ(read_file(*folder / "share/data-link"), "data");
  EXPECT_EQ(read_file(*folder / "share/dot.txt"), "dot");
  struct stat info {};
  ASSERT_EQ(stat((*folder / "bin/radio-velmora-player").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u) << "set-user/group-ID bits must be dropped";
}

// Each mode is masked with 0755, which drops set-ID bits and write access for group and others but
// adds nothing: 0666 becomes 0644, 0713 becomes 0711 and 0600 stays.
TEST_F(SafeExtract, ModesKeepAtMost0755) {
  struct Case {
    int archived;
    unsigned unpacked;
  } cases[] = {{0777, 0755}, {0666, 0644}, {02775, 0755}, {0600, 0600}, {0713, 0711}};
  std::vector<ArchiveEntry> entries{{"app/", Kind::folder, "", 0777}};
  // File names are the modes in decimal, so 0777 is stored as app/511; the lookup below builds the
  // same name.
  for (const auto& c : cases)
    entries.push_back({"app/" + std::to_string(c.archived), Kind::file, "x", c.archived});
  const auto folder = extract(make_archive(entries));
  ASSERT_TRUE(folder.ok()) << folder.error();
  struct stat info {};
  ASSERT_EQ(stat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u) << "folder";
  for (const auto& c : cases) {
    ASSERT_EQ(stat((*folder / std::to_string(c.archived)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.unpacked) << std::oct << c.archived;
  }
}

TEST_F(SafeExtract, ACancelledUnpackingStopsBeforeTheNextEntry) {
  // Set before the call, so not even the first entry, the folder, may be written.
  const std::atomic<bool> cancelled{true};
  const auto folder = extract_single_folder_archive(
      bytes_of(make_archive({{"app/", Kind::folder, "", 0755}, {"app/file", Kind::file, "x"}})),
      destination(), {}, &cancelled);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), extract_cancelled_error);
  EXPECT_TRUE(fs::is_empty(destination()));
}

TEST_F(SafeExtract, HostileArchivesTable) {
  // Where a row starts with this valid folder, the refusal must come from a later entry.
  const ArchiveEntry top{"app/", Kind::folder, "", 0755};
  struct Case {
    const char* name;
    std::vector<ArchiveEntry> entries;
    // A prefix of the error. The chain row leaves out the path and so does not fix which of the
    // links is refused; the empty row accepts any refusal.
    const char* error;
  } cases[] = {
      {"dot-dot",
       {top, {"app/../../escape.txt", Kind::file, "x"}},
       "Refused update archive: a path leaves the folder: app/../../escape.txt"},
      {"absolute",
       {{"/tmp/vlm-absolute-escape.txt", Kind::file, "x"}},
       "Refused update archive: a path leaves the folder: /tmp/vlm-absolute-escape.txt"},
      {"symlink out",
       {top, {"app/out", Kind::symlink, "../../.."}},
       "Refused update archive: a link leads outside the folder: app/out"},
      {"absolute symlink",
       {top, {"app/etc", Kind::symlink, "/etc"}},
       "Refused update archive: a link leads outside the folder: app/etc"},
      {"symlink to the unpack folder",
       {top, {"app/up", Kind::symlink, ".."}},
       "Refused update archive: a link leads outside the folder: app/up"},
      // Lexically inside, but "a" is itself a link to ".", so the real path climbs out.
      {"symlink chain",
       {top, {"app/a", Kind::symlink, "."}, {"app/b", Kind::symlink, "a/a/../../../outside"}},
       "Refused update archive: a link leads outside the folder: "},
      {"write through a symlink",
       {top,
        {"app/sub", Kind::folder, "", 0755},
        {"app/l", Kind::symlink, "sub"},
        {"app/l/file.txt", Kind::file, "x"}},
       "Could not unpack app/l/file.txt"},
      {"hard link out",
       {top, {"app/passwd", Kind::hardlink, "../../etc/passwd"}},
       "Refused update archive: a hard link leads outside the folder: app/passwd"},
      {"absolute hard link",
       {top, {"app/passwd", Kind::hardlink, "/etc/passwd"}},
       "Refused update archive: a hard link leads outside the folder: app/passwd"},
      {"hard link to a link",
       {top, {"app/s", Kind::symlink, "."}, {"app/h", Kind::hardlink, "app/s"}},
       "Refused update archive: a hard link leads outside the folder: app/h"},
      {"two top-level folders",
       {top, {"other/file", Kind::file, "x"}},
       "Refused update archive: more than one top-level entry"},
      {"top-level file",
       {{"file.txt", Kind::file, "x"}},
       "Refused update archive: the top-level entry is not a folder"},
      {"fifo",
       {top, {"app/pipe", Kind::fifo, ""}},
       "Refused update archive: not a file, folder or link: app/pipe"},
      {"empty", {}, "Refused update archive: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = extract(make_archive(c.entries));
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error().starts_with(c.error)) << folder.error();
    expect_nothing_outside();
    // This path lies outside `work`, where the walk above cannot see it.
    EXPECT_FALSE(fs::exists("/tmp/vlm-absolute-escape.txt"));
    // Entries unpacked before a refusal may remain; clearing them keeps the rows independent.
    fs::remove_all(destination());
  }
}

TEST_F(SafeExtract, DamagedArchivesTable) {
  const std::string good = make_archive(
      {{"app/", Kind::folder, "", 0755}, {"app/big.bin", Kind::file, std::string(200000, 'z')}});
  // A sound tar without gzip around it must be refused too.
  const std::string not_gzip = make_archive(
      {{"app/", Kind::folder, "", 0755}, {"app/file", Kind::file, "x"}}, Compression::none);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"plain tar", not_gzip},
      {"random bytes", std::string(4096, '\x5a')},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    const auto folder = extract(c.bytes);
    ASSERT_FALSE(folder.ok()) << c.name;
    EXPECT_TRUE(folder.error().starts_with("Refused update archive: ")) << folder.error();
    fs::remove_all(destination());
  }
}

TEST_F(SafeExtract, LimitsStopABombEarly) {
  const std::string archive = make_archive(
      {{"app/", Kind::folder, "", 0755}, {"app/zeros", Kind::file, std::string(1 << 20, '\0')}});
  ExtractLimits limits;
  // The limit counts unpacked bytes: the file's 1 MiB of zeros packs into far less than 64 KiB but
  // exceeds it on the way out.
  limits.max_total_bytes = 64 * 1024;
  const auto by_size = extract_single_folder_archive(bytes_of(archive), destination(), limits);
  ASSERT_FALSE(by_size.ok());
  EXPECT_EQ(by_size.error(), "Refused update archive: it unpacks to too many bytes");

  // The stopped run may have left a partial file, so the second starts from an empty folder.
  fs::remove_all(destination());
  fs::create_directories(destination());
  // Back to the defaults, or the byte limit could stop the run first. The archive has two entries,
  // one more than allowed.
  limits = {};
  limits.max_entries = 1;
  const auto by_count = extract_single_folder_archive(bytes_of(archive), destination(), limits);
  ASSERT_FALSE(by_count.ok());
  EXPECT_EQ(by_count.error(), "Refused update archive: too many entries");
}

}  // namespace
}  // namespace vlm::update
