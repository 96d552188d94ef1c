// Installing a signed update over an installed bundle, and leaving everything alone when the
// folder is not the player's own or the update is not a newer build of it for this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "update/bundle_manifest.hpp"
#include "update/folder_swap.hpp"
#include "update/installer.hpp"
#include "update/release_feed.hpp"
#include "update_fixtures.hpp"

namespace vlm::update {
namespace {

namespace fs = std::filesystem;
using namespace vlm::update::testing;
using Kind = ArchiveEntry::Kind;

constexpr const char* player_identifier = "org.example.player";
const std::string manifest_path(bundle_manifest_path);

// What an update archive holds; the defaults make a good one.
struct Bundle {
  std::string version = "0.1.5";
  std::string identifier = player_identifier;
  std::string platform = build_platform_keys().front();
  std::string executable = this_machine_elf_header() + "new build";
  std::vector<ArchiveEntry> extra_files{{"share/new-only.txt", Kind::file, "new"}};
  bool with_manifest = true;
  std::vector<std::string> unlisted;     // paths among extra_files the manifest leaves out
  std::vector<std::string> listed_only;  // listed, but not in the archive

  std::string archive() const {
    std::vector<ArchiveEntry> entries{
        {"release/", Kind::folder, "", 0755},
        {"release/bin/radio-velmora-player", Kind::file, executable, 0755}};
    std::vector<std::string> listed{"bin/radio-velmora-player"};
    for (ArchiveEntry entry : extra_files) {
      if (std::find(unlisted.begin(), unlisted.end(), entry.path) == unlisted.end())
        listed.push_back(entry.path);
      entry.path = "release/" + entry.path;
      entries.push_back(entry);
    }
    listed.insert(listed.end(), listed_only.begin(), listed_only.end());
    if (with_manifest)
      entries.push_back({"release/" + manifest_path, Kind::file,
                         manifest_json(identifier, version, platform, listed)});
    return make_archive(entries);
  }
};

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
    make_bundle_folder(installed);
  }

  // A folder as the install rules leave it: the program, a shared file and the manifest.
  static void make_bundle_folder(const fs::path& folder,
                                 const std::string& owner = player_identifier) {
    write_file(folder / "bin/radio-velmora-player", this_machine_elf_header() + "old build", 0755);
    write_file(folder / "share/old-only.txt", "old");
    write_file(folder / manifest_path,
               manifest_json(owner, "0.1.4", build_platform_keys().front(),
                             {"bin/radio-velmora-player", "share/old-only.txt"}));
  }

  // Signs `archive` and installs it over `target`.
  Status install(const std::string& archive, const MinisignKey& signer, const fs::path& target = {},
                 const std::atomic<bool>* cancelled = nullptr) {
    const fs::path file = keys->path() / "update.tar.gz";
    write_file(file, archive);
    const std::string signature = signer.sign(file);
    fs::remove(file);
    fs::remove(file.string() + ".minisig");
    InstallRequest request;
    request.archive = {reinterpret_cast<const unsigned char*>(archive.data()), archive.size()};
    const std::string public_key = to_base64(key->public_key_file());
    request.public_key_base64 = public_key;
    const std::string encoded_signature = to_base64(signature);
    request.signature_base64 = encoded_signature;
    request.installed = target.empty() ? installed : target;
    request.identifier = player_identifier;
    request.current_version = "0.1.4";
    request.platform_keys = build_platform_keys();
    request.cancelled = cancelled;
    return install_update(request);
  }

  // Only the installed folder may remain beside it: no staging folder.
  void expect_no_leftovers() {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(installed.parent_path()))
      names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"radio-velmora-player"});
  }

  TempFolder work;
  fs::path installed;
  static inline TempFolder* keys = nullptr;
  static inline MinisignKey* key = nullptr;
};

TEST_F(Installer, ReplacesTheWholeFolder) {
  const Status status = install(Bundle{}.archive(), *key);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(read_file(installed / "bin/radio-velmora-player"),
            this_machine_elf_header() + "new build");
  EXPECT_TRUE(fs::exists(installed / "share/new-only.txt"));
  EXPECT_FALSE(fs::exists(installed / "share/old-only.txt"));
  // The new folder is a bundle of its own again, so the next update can replace it.
  const auto manifest = read_bundle_manifest(installed);
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  EXPECT_EQ(manifest->version.to_string(), "0.1.5");
  expect_no_leftovers();
}

TEST_F(Installer, RefusedUpdatesLeaveTheInstalledFolderUnchanged) {
  TempFolder other_keys;
  const MinisignKey other(other_keys.path() / "other");
  auto with = [](auto change) {
    Bundle bundle;
    change(bundle);
    return bundle.archive();
  };
  struct Case {
    const char* name;
    std::string archive;
    const MinisignKey* signer;
    const char* error;
  } cases[] = {
      {"other key", Bundle{}.archive(), &other, "The signature was made with another key"},
      {"older", with([](Bundle& b) { b.version = "0.1.3"; }), key,
       "Refused update: its version 0.1.3 is not newer than the running 0.1.4"},
      {"same version", with([](Bundle& b) { b.version = "0.1.4"; }), key,
       "Refused update: its version 0.1.4 is not newer than the running 0.1.4"},
      {"pre-release of the running version", with([](Bundle& b) { b.version = "0.1.4-rc.1"; }), key,
       "Refused update: its version 0.1.4-rc.1 is not newer"},
      {"other identifier", with([](Bundle& b) { b.identifier = "org.example.other"; }), key,
       "Refused update: it is a build of org.example.other, not of org.example.player"},
      {"other platform key", with([](Bundle& b) { b.platform = "linux-riscv64-app"; }), key,
       "Refused update: it is built for linux-riscv64-app, not for"},
      {"program for another machine",
       with([](Bundle& b) { b.executable = other_machine_elf_header() + "new build"; }), key,
       "Refused update: bin/radio-velmora-player is built for another machine"},
      {"program is no ELF", with([](Bundle& b) { b.executable = "#!/bin/sh\nexit 0\n"; }), key,
       "Refused update: "},
      {"no manifest", with([](Bundle& b) { b.with_manifest = false; }), key,
       "Refused update: The folder "},
      {"unlisted file", with([](Bundle& b) { b.unlisted = {"share/new-only.txt"}; }), key,
       "Refused update: The folder "},
      {"listed file missing", with([](Bundle& b) { b.listed_only = {"share/gone.txt"}; }), key,
       "Refused update: The folder "},
      {"hostile", make_archive({{"app/", Kind::folder, "", 0755}, {"app/../x", Kind::file, "x"}}),
       key, "Refused update archive: a path leaves the folder: app/../x"},
      {"not gzip", "signed but not an archive at all", key, "Refused update archive: "},
  };
  const auto before = snapshot(work.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = install(c.archive, *c.signer);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with(c.error)) << status.error();
    EXPECT_EQ(snapshot(work.path()), before);
    expect_no_leftovers();
  }
}

TEST_F(Installer, ExecutableThatIsALinkIsRefused) {
  // The program entry is a link to a real ELF beside it.
  std::vector<ArchiveEntry> entries{
      {"release/", Kind::folder, "", 0755},
      {"release/bin/real", Kind::file, this_machine_elf_header(), 0755},
      {"release/bin/radio-velmora-player", Kind::symlink, "real"},
      {"release/" + manifest_path, Kind::file,
       manifest_json(player_identifier, "0.1.5", build_platform_keys().front(),
                     {"bin/radio-velmora-player", "bin/real"})}};
  const auto before = snapshot(work.path());
  const Status status = install(make_archive(entries), *key);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "The update does not hold an executable bin/radio-velmora-player");
  EXPECT_EQ(snapshot(work.path()), before);
}

// Folders that are not a bundle of the player's own: each is refused before anything is
// written, and the whole tree around it stays byte for byte.
TEST_F(Installer, RefusesFoldersThatAreNotItsOwnBundle) {
  const fs::path home = work.path() / "home";
  auto refused = [](const fs::path& target, const std::string& why) {
    return "Refused to replace " + target.string() + ": " + why;
  };
  const fs::path a = work.path() / "a/radio-velmora-player", b = work.path() / "b/prefix",
                 c = work.path() / "c/radio-velmora-player", d = work.path() / "d/other",
                 e = work.path() / "e/radio-velmora-player", f = work.path() / "f/build";
  struct Case {
    const char* name;
    fs::path target;
    std::function<void()> prepare;
    std::string error;  // the start of the error
  } cases[] = {
      {"no manifest", a, [&] { write_file(a / "bin/radio-velmora-player", "x", 0755); },
       refused(a, "it is not a bundle of its own (The folder " + a.string() +
                      " has no bundle manifest")},
      {"a shared prefix with other programs' files", b,
       [&] {
         make_bundle_folder(b);
         write_file(b / "bin/other-program", "other", 0755);
         write_file(b / "share/org.example.player/storage/likes", "likes");
       },
       // Which of the two foreign entries is met first depends on the directory order.
       refused(b, "The folder " + b.string() + " holds a ")},
      {"an unlisted empty folder", c,
       [&] {
         make_bundle_folder(c);
         fs::create_directories(c / "lib/other");
       },
       refused(c, "The folder " + c.string() +
                      " holds a folder its bundle manifest does not list: lib")},
      {"another program's bundle", d, [&] { make_bundle_folder(d, "org.example.other"); },
       refused(d, "its bundle manifest names org.example.other")},
      {"a broken manifest", e,
       [&] {
         make_bundle_folder(e);
         write_file(e / manifest_path, "{\"format\": 1");
       },
       refused(e, "it is not a bundle of its own (Invalid bundle manifest: ")},
      // Even a folder that holds a perfect bundle is refused when it is the home folder.
      {"the home folder", home, [&] { make_bundle_folder(home); },
       refused(home, "it is a folder other programs share")},
      {"~/.local", home / ".local", [&] { make_bundle_folder(home / ".local"); },
       refused(home / ".local", "it is a folder other programs share")},
      {"a build folder", f,
       [&] {
         make_bundle_folder(f);
         write_file(f / "CMakeCache.txt", "# build folder");
       },
       "The program runs from a build folder, not an installed one"},
  };
  // HOME points at the test's own folder while the table runs, and back afterwards.
  struct HomeFolder {
    explicit HomeFolder(const fs::path& home)
        : saved(std::getenv("HOME") ? std::getenv("HOME") : "") {
      setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() { saved.empty() ? unsetenv("HOME") : setenv("HOME", saved.c_str(), 1); }
    std::string saved;
  } home_folder(home);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test.prepare();
    const auto before = snapshot(work.path());
    const Status status = install(Bundle{}.archive(), *key, test.target);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with(test.error)) << status.error();
    EXPECT_EQ(snapshot(work.path()), before);
  }
}

TEST_F(Installer, RefusesTheSystemsSharedFolders) {
  for (const char* folder : {"/", "/usr", "/usr/local", "/opt"}) {
    const Status status = install(Bundle{}.archive(), *key, folder);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Refused to replace " + std::string(folder) +
                                  ": it is a folder other programs share");
  }
}

TEST_F(Installer, ACancelledInstallChangesNothing) {
  const std::atomic<bool> cancelled{true};
  const auto before = snapshot(work.path());
  const Status status = install(Bundle{}.archive(), *key, {}, &cancelled);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), extract_cancelled_error);
  EXPECT_EQ(snapshot(work.path()), before);
  expect_no_leftovers();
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
    EXPECT_EQ(read_file(replacement / "bin/radio-velmora-player"),
              this_machine_elf_header() + "old build");
    ASSERT_TRUE(exchange_folders(installed, replacement, method).ok());
    fs::remove_all(replacement);
  }
}

// What a killed install leaves beside the installed folder, and how a start cleans it up.
class Recovery : public Installer {
 protected:
  fs::path staging(const std::string& suffix = "Ab12Cd") {
    return installed.parent_path() / (".radio-velmora-player-update-" + suffix);
  }
};

TEST_F(Recovery, RemovesStaleStagingFoldersOnly) {
  write_file(staging() / "unpacked/release/bin/radio-velmora-player", "half", 0755);
  write_file(staging("Zz9900") / "unpacked/x", "half");
  fs::permissions(staging("Zz9900") / "unpacked", fs::perms::owner_read | fs::perms::owner_exec);
  // Names that only look alike stay.
  write_file(installed.parent_path() / ".radio-velmora-player-update-short/keep", "keep");
  write_file(installed.parent_path() / ".other-update-Ab12Cd/keep", "keep");
  const auto installed_before = snapshot(installed);

  const Status status = recover_interrupted_install(installed);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_FALSE(fs::exists(staging("Zz9900")));
  EXPECT_TRUE(fs::exists(installed.parent_path() / ".radio-velmora-player-update-short/keep"));
  EXPECT_TRUE(fs::exists(installed.parent_path() / ".other-update-Ab12Cd/keep"));
  EXPECT_EQ(snapshot(installed), installed_before);
}

TEST_F(Recovery, PutsTheOldFolderBackWhenKilledBetweenTheRenames) {
  const auto before = snapshot(installed);
  // The state after the fallback's first rename: the old folder aside, the new one unpacked.
  const fs::path unpacked = staging() / "unpacked/release";
  write_file(unpacked / "bin/radio-velmora-player", "new build", 0755);
  fs::rename(installed, unpacked.string() + std::string(aside_suffix));
  ASSERT_FALSE(fs::exists(installed));

  const Status status = recover_interrupted_install(installed);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(snapshot(installed), before);
  expect_no_leftovers();
}

TEST_F(Recovery, AMissingFolderWithoutACopyIsReportedAndNothingRemoved) {
  write_file(staging() / "unpacked/release/bin/radio-velmora-player", "new build", 0755);
  fs::remove_all(installed);
  const Status status = recover_interrupted_install(installed);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "The installed folder " + installed.string() +
                                " is missing and no earlier copy of it was found");
  EXPECT_TRUE(fs::exists(staging() / "unpacked/release/bin/radio-velmora-player"));
}

}  // namespace
}  // namespace vlm::update
