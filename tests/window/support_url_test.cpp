/*
 * Checks which addresses open_support_url() accepts and what it starts for them, without opening a
 * real browser. The fixture puts a recording script named xdg-open at the front of PATH, and each
 * run of it leaves a file in the calls folder. Because the opener runs in the background, tests
 * poll that folder through wait_for_calls() and then read the recorded arguments. PATH is shared
 * by the whole process, so SetUp saves it and TearDown puts it back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/build_config.hpp"
#include "window/window_commands.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in xdg-open first on PATH: each run leaves one file holding its argument count and
// then its arguments, one a line, renamed into place only once complete.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a folder named after itself, emptied first so that calls left by an earlier
    // run are not counted.
    root_ = fs::path(VLM_TEST_SCRATCH_DIR) /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(calls_dir());
    const fs::path script = root_ / "bin" / "xdg-open";
    // The name .partial-$$ carries the script's process id, so overlapping runs do not share a
    // file. The move stays within one folder and is therefore a plain rename: a reader sees a call
    // file whole or not at all.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "tmp=\"" << calls_dir().string() << "/.partial-$$\"\n"
                          << "printf '%s\\n' \"$#\" \"$@\" > \"$tmp\"\n"
                          << "mv \"$tmp\" \"" << calls_dir().string() << "/call-$$\"\n";
    // The script is created without execute permission, and a PATH search would not run it in that
    // state.
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    // The old PATH stays behind the fake folder because the script itself needs to find mv.
    setenv("PATH", ((root_ / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  fs::path calls_dir() const { return root_ / "calls"; }

  std::vector<fs::path> finished_calls() const {
    std::vector<fs::path> calls;
    for (const auto& entry : fs::directory_iterator(calls_dir())) {
      // Matching the prefix at position 0 leaves out the .partial- files that are still being
      // written.
      if (entry.path().filename().string().rfind("call-", 0) == 0) calls.push_back(entry.path());
    }
    return calls;
  }

  // Bounded wait for the background program; not a timing assertion.
  std::vector<fs::path> wait_for_calls(std::size_t count) const {
    // Gives up after 500 waits of 20 ms, about 10 s. The folder is listed again on return, so a
    // caller can also see more calls than it waited for.
    for (int i = 0; i < 500 && finished_calls().size() < count; ++i)
      std::this_thread::sleep_for(20ms);
    return finished_calls();
  }

  static std::vector<std::string> read_lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path root_;
  std::string saved_path_;
};

// Children of this process that have ended but were never reaped.
int zombie_children() {
  int zombies = 0;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are not processes, and processes that end during the scan, yield no
    // line and are skipped.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self && state == "Z") ++zombies;
  }
  return zombies;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

TEST_F(FakeOpener, EachConfiguredAddressStartsXdgOpenWithItAsTheOnlyArgument) {
  const std::vector<std::string> addresses = {std::string(vlm::config::paypal_url),
                                              std::string(vlm::config::kofi_url),
                                              std::string(vlm::config::website_origin)};
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    ASSERT_TRUE(vlm::window::open_support_url(addresses[i]));
    // Waiting for the exact count after each address shows that one request starts one run, before
    // the next can blur the number.
    ASSERT_EQ(wait_for_calls(i + 1).size(), i + 1);
  }

  std::vector<std::vector<std::string>> seen;
  for (const auto& call : finished_calls()) seen.push_back(read_lines(call));
  for (const auto& address : addresses) {
    // Directory order is unspecified, so each address is searched for among all the calls. The
    // leading "1" is the recorded argument count, which proves the address was not split or joined
    // by extra options.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::vector<std::string>{"1", address}),
              seen.end())
        << address;
  }

  // The script renames its file before it exits, so a child may still be ending or waiting to be
  // reaped here. Up to 250 waits of 20 ms allow about 5 s for that.
  int zombies = zombie_children();
  for (int i = 0; i < 250 && zombies > 0; ++i) {
    std::this_thread::sleep_for(20ms);
    zombies = zombie_children();
  }
  EXPECT_EQ(zombies, 0) << "the finished opener was never reaped";
}

TEST_F(FakeOpener, AnyOtherAddressIsRefusedAndNothingIsStarted) {
  const std::string paypal(vlm::config::paypal_url);
  const std::string kofi(vlm::config::kofi_url);
  const std::string website(vlm::config::website_origin);
  // Mostly near misses of accepted addresses: an added slash or query, changed case, surrounding
  // whitespace, a missing last character. They pass only if the comparison is exact, with no
  // trimming, prefix match or case folding.
  const std::vector<std::string> refused = {
      kofi + "/",
      website + "/",
      paypal + "&amount=5",
      website + "?next=/donate",
      upper(kofi),
      upper(website),
      " " + kofi,
      kofi + "\n",
      kofi.substr(0, kofi.size() - 1),
      "",
      "https://example.org/",
      "file:///etc/passwd",
      kofi + "; touch /tmp/x",
  };
  for (const auto& url : refused) {
    SCOPED_TRACE(url);
    vlm::Status status = vlm::window::open_support_url(url);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Unsupported external URL.");
  }

  // One accepted call afterwards is the only run the opener records.
  ASSERT_TRUE(vlm::window::open_support_url(kofi));
  ASSERT_EQ(wait_for_calls(1).size(), 1u);
  // A run wrongly started by a refused address could finish later than the accepted one, so it
  // gets time to show up before the final count.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(finished_calls().size(), 1u);
}

TEST_F(FakeOpener, MissingOpenerIsReportedWithTheSystemsReason) {
  const fs::path empty = root_ / "empty";
  fs::create_directories(empty);
  // PATH is replaced outright, not extended, so neither the fake nor an installed xdg-open can be
  // found. TearDown restores it.
  setenv("PATH", empty.c_str(), 1);

  vlm::Status status = vlm::window::open_support_url(std::string(vlm::config::kofi_url));

  ASSERT_FALSE(status);
  // The reason is the system's text for a missing file, so a failed start must reach the caller
  // and not be lost in the background process.
  EXPECT_EQ(status.error(), "Could not open external URL: No such file or directory");
}

}  // namespace
