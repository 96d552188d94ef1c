#include "core/detached_process.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace vlm {
namespace {

// The host may run with signals blocked or ignored (GLib does both in places); the helper
// starts with the default dispositions and an empty mask, as if launched from a terminal.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

void reap_in_background(pid_t pid) {
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return Error{std::strerror(EINVAL)};
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  for (const auto& argument : argv) raw.push_back(const_cast<char*>(argument.c_str()));
  raw.push_back(nullptr);

  SpawnAttributes attributes;
  pid_t pid = 0;
  // glibc's posix_spawnp reports a failed exec (missing program, no permission) here.
  const int error = posix_spawnp(&pid, raw[0], nullptr, attributes.get(), raw.data(), environ);
  if (error != 0) return Error{std::strerror(error)};
  reap_in_background(pid);
  return Status::success();
}

}  // namespace vlm
