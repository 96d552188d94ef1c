// What a program started by the host inherits: neither the host's blocked signals nor its
// private descriptors, whether it is a helper (spawn_detached) or the host's own restart
// (replace_process).
#include "core/detached_process.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vlm {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Written by the started shell: its blocked-signal mask, then its open descriptors.
std::string report_script(const std::string& report) {
  return "grep SigBlk /proc/self/status > " + report + ".tmp; ls /proc/self/fd >> " + report +
         ".tmp; mv " + report + ".tmp " + report;
}

std::string read_when_written(const fs::path& file) {
  for (int i = 0; i < 500 && !fs::exists(file); ++i) std::this_thread::sleep_for(20ms);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The descriptors the shell saw, less the one `ls` opens on /proc/self/fd itself.
std::vector<int> descriptors_in(const std::string& report) {
  std::vector<int> found;
  std::istringstream lines(report);
  std::string line;
  std::getline(lines, line);  // SigBlk
  while (std::getline(lines, line)) found.push_back(std::stoi(line));
  if (!found.empty()) found.pop_back();
  return found;
}

class StartedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(VLM_TEST_SCRATCH_DIR);
    report_ = fs::path(VLM_TEST_SCRATCH_DIR) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove(report_);
    // What the host has that a started program must not get: an inherited descriptor
    // and a blocked signal.
    ASSERT_EQ(::pipe(pipe_), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &earlier_mask_);
  }
  void TearDown() override {
    pthread_sigmask(SIG_SETMASK, &earlier_mask_, nullptr);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  void expect_clean_start(const std::string& report) {
    EXPECT_NE(report.find("SigBlk:\t0000000000000000"), std::string::npos) << report;
    EXPECT_EQ(descriptors_in(report), (std::vector<int>{0, 1, 2})) << report;
  }

  fs::path report_;
  int pipe_[2] = {-1, -1};
  sigset_t earlier_mask_;
};

TEST_F(StartedProgram, HelperStartsWithNoBlockedSignalsAndNoPrivateDescriptors) {
  ASSERT_TRUE(spawn_detached({"sh", "-c", report_script(report_.string())}));
  expect_clean_start(read_when_written(report_));
}

TEST_F(StartedProgram, RestartInPlaceStartsCleanToo) {
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    (void)replace_process("/bin/sh", {"sh", "-c", report_script(report_.string())});
    ::_exit(99);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  expect_clean_start(read_when_written(report_));
}

TEST_F(StartedProgram, FailedRestartLeavesTheProcessAsItWas) {
  const Status failed = replace_process("/nonexistent/radio-velmora-player", {"x"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "No such file or directory");
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_TRUE(sigismember(&now, SIGUSR1)) << "the mask was not restored";
  EXPECT_EQ(::write(pipe_[1], "x", 1), 1) << "a descriptor was closed";
}

TEST_F(StartedProgram, MissingProgramIsReportedWithTheSystemsWords) {
  const Status failed = spawn_detached({"vlm-no-such-program-anywhere"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "No such file or directory");
}

}  // namespace
}  // namespace vlm
