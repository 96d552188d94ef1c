#include "core/detached_process.hpp"

#include <linux/close_range.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace vlm {
namespace {

// The host may run with signals blocked or ignored (GLib does both in places); a program it
// starts begins with these at their default dispositions and an empty mask, as if launched
// from a terminal.
constexpr std::array<int, 2> signals_reset_for_child{SIGPIPE, SIGCHLD};
// Descriptors from this one on (the host's sockets, pipes, X and D-Bus connections) are not
// handed to a program the host starts.
constexpr int first_private_descriptor = 3;

class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : signals_reset_for_child) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addclosefrom_np(&actions_, first_private_descriptor);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

void reap_in_background(pid_t pid) {
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
  }).detach();
}

std::vector<char*> raw_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  for (const auto& argument : argv) raw.push_back(const_cast<char*>(argument.c_str()));
  raw.push_back(nullptr);
  return raw;
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return Error{std::strerror(EINVAL)};
  std::vector<char*> raw = raw_arguments(argv);
  SpawnAttributes spawn;
  pid_t pid = 0;
  // glibc's posix_spawnp reports a failed exec (missing program, no permission) here.
  const int error =
      posix_spawnp(&pid, raw[0], spawn.actions(), spawn.attributes(), raw.data(), environ);
  if (error != 0) return Error{std::strerror(error)};
  reap_in_background(pid);
  return Status::success();
}

Status replace_process(const std::string& path, const std::vector<std::string>& argv) {
  if (argv.empty()) return Error{std::strerror(EINVAL)};
  std::vector<char*> raw = raw_arguments(argv);

  // Marked rather than closed, so that a failed exec leaves the process whole.
  close_range(first_private_descriptor, UINT_MAX, CLOSE_RANGE_CLOEXEC);
  std::array<struct sigaction, signals_reset_for_child.size()> earlier{};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (std::size_t i = 0; i < signals_reset_for_child.size(); ++i) {
    sigaction(signals_reset_for_child[i], &default_action, &earlier[i]);
  }
  sigset_t none;
  sigemptyset(&none);
  sigset_t earlier_mask;
  pthread_sigmask(SIG_SETMASK, &none, &earlier_mask);

  execv(path.c_str(), raw.data());
  const int error = errno;

  pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
  for (std::size_t i = 0; i < signals_reset_for_child.size(); ++i) {
    sigaction(signals_reset_for_child[i], &earlier[i], nullptr);
  }
  return Error{std::strerror(error)};
}

}  // namespace vlm
