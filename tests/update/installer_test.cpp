// Installing a signed update over an installed folder, and leaving it alone on any failure.
#include <gtest/gtest.h>

#include "update/folder_swap.hpp"
#include "update/installer.hpp"
#include "update_fixtures.hpp"

namespace vlm::update {
namespace {

namespace fs = std::filesystem;
using namespace vlm::update::testing;
using Kind = ArchiveEntry::Kind;

class Installer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys = new TempFolder();
    key = new MinisignKey(keys->path() / "key");
  }
  static void TearDownTestSuite() {
    delete key;
    delete keys;
  }

  void SetUp() override {
    installed = work.path() / "opt" / "radio-velmora-player";
    write_file(installed / "bin/radio-velmora-player", "old build", 0755);
    write_file(installed / "share/old-only.txt", "old");
  }

  // Signs `archive` and installs it over `installed`.
  Status install(const std::string& archive, const MinisignKey& signer) {
    const fs::path file = work.path() / "update.tar.gz";
    write_file(file, archive);
    const std::string signature = signer.sign(file);
    InstallRequest request;
    request.archive = {reinterpret_cast<const unsigned char*>(archive.data()), archive.size()};
    const std::string public_key = to_base64(key->public_key_file());
    request.public_key_base64 = public_key;
    const std::string encoded_signature = to_base64(signature);
    request.signature_base64 = encoded_signature;
    request.installed = installed;
    return install_update(request);
  }

  // Only the installed folder and the archive may remain beside it: no staging folder.
  void expect_no_leftovers() {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(installed.parent_path()))
      names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"radio-velmora-player"});
  }

  static std::string new_build() {
    return make_archive({{"release-0.1.5/", Kind::folder, "", 0755},
                         {"release-0.1.5/bin/radio-velmora-player", Kind::file, "new build", 0755},
                         {"release-0.1.5/share/new-only.txt", Kind::file, "new"}});
  }

  TempFolder work;
  fs::path installed;
  static inline TempFolder* keys = nullptr;
  static inline MinisignKey* key = nullptr;
};

TEST_F(Installer, ReplacesTheWholeFolder) {
  const Status status = install(new_build(), *key);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(read_file(installed / "bin/radio-velmora-player"), "new build");
  EXPECT_TRUE(fs::exists(installed / "share/new-only.txt"));
  EXPECT_FALSE(fs::exists(installed / "share/old-only.txt"));
  expect_no_leftovers();
}

TEST_F(Installer, FailuresLeaveTheInstalledFolderUnchanged) {
  TempFolder other_keys;
  const MinisignKey other(other_keys.path() / "other");
  struct Case {
    const char* name;
    std::string archive;
    const MinisignKey* signer;
    const char* error;
  } cases[] = {
      {"other key", new_build(), &other, "The signature was made with another key"},
      {"no executable",
       make_archive({{"app/", Kind::folder, "", 0755}, {"app/readme", Kind::file, "x"}}), key,
       "The update does not hold an executable bin/radio-velmora-player"},
      {"executable is a link",
       make_archive({{"app/", Kind::folder, "", 0755},
                     {"app/bin/real", Kind::file, "x", 0755},
                     {"app/bin/radio-velmora-player", Kind::symlink, "real"}}),
       key, "The update does not hold an executable bin/radio-velmora-player"},
      {"hostile", make_archive({{"app/", Kind::folder, "", 0755}, {"app/../x", Kind::file, "x"}}),
       key, "Refused update archive: a path leaves the folder: app/../x"},
      {"not gzip", "signed but not an archive at all", key, "Refused update archive: "},
  };
  const auto before = snapshot(installed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = install(c.archive, *c.signer);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with(c.error)) << status.error();
    EXPECT_EQ(snapshot(installed), before);
    fs::remove(work.path() / "update.tar.gz");
    fs::remove(work.path() / "update.tar.gz.minisig");
    expect_no_leftovers();
  }
}

TEST_F(Installer, RefusesToReplaceABuildFolder) {
  write_file(installed / "CMakeCache.txt", "# build folder");
  const Status status = install(new_build(), *key);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "The program runs from a build folder, not an installed one");
  EXPECT_EQ(read_file(installed / "bin/radio-velmora-player"), "old build");
}

TEST_F(Installer, InstalledFolderIsTheExecutablesGrandparent) {
  const auto folder = installed_folder_of(installed / "bin/radio-velmora-player");
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(*folder, installed);
}

TEST_F(Installer, FailedCheckAfterTheSwapPutsTheOldFolderBack) {
  for (SwapMethod method : {SwapMethod::exchange, SwapMethod::rename_pair}) {
    const fs::path replacement = work.path() / "opt" / "staged";
    write_file(replacement / "bin/radio-velmora-player", "new build", 0755);
    const auto before = snapshot(installed);
    fs::path seen;
    const Status status = swap_in_folder(
        installed, replacement,
        [&](const fs::path& folder) -> Status {
          seen = folder;
          EXPECT_EQ(read_file(folder / "bin/radio-velmora-player"), "new build");
          return make_error("does not start");
        },
        method);
    EXPECT_EQ(status.error(), "does not start");
    EXPECT_EQ(snapshot(installed), before);
    EXPECT_EQ(read_file(replacement / "bin/radio-velmora-player"), "new build");
    EXPECT_FALSE(fs::exists(replacement.string() + ".old"));
    fs::remove_all(replacement);

    // And a passing check keeps the new folder, with the old one where the new one was.
    write_file(replacement / "bin/radio-velmora-player", "new build", 0755);
    ASSERT_TRUE(exchange_folders(installed, replacement, method).ok());
    EXPECT_EQ(read_file(installed / "bin/radio-velmora-player"), "new build");
    EXPECT_EQ(read_file(replacement / "bin/radio-velmora-player"), "old build");
    ASSERT_TRUE(exchange_folders(installed, replacement, method).ok());
    fs::remove_all(replacement);
  }
}

}  // namespace
}  // namespace vlm::update
