/*
 * Starts the tool with its standard output on a pipe, then alternates between reading that pipe
 * and checking for the tool's exit from inside the main loop until it ends or the limit passes.
 */
#pragma once
// Runs a command line tool (gdbus) while this process keeps serving its main loop, since the
// tool may be talking to this very process over D-Bus.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/gtk/testing/gtk_menu_readback.hpp"

extern char** environ;

namespace vlm::menubar::testing {

// The exit code stays -1 if the tool could not be started, ran out of time or was ended by a
// signal.
struct CommandOutput {
  int exit_code = -1;
  std::string out;
};

inline CommandOutput run_pumping_main_loop(
    const std::vector<std::string>& argv,
    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  CommandOutput result;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  // Reading must not block, or an empty pipe would stop the main loop that the tool may be waiting
  // for.
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> raw;
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return result;
  }
  int status = 0;
  bool finished = false;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      result.out.append(buffer, n);
  };
  shell::gtk::iterate_main_loop_until(
      [&] {
        // Emptying the pipe on each check keeps a tool with long output from blocking on a full
        // pipe and never exiting.
        drain();
        finished = waitpid(pid, &status, WNOHANG) == pid;
        return finished;
      },
      limit);
  if (!finished) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // Picks up what the tool wrote between the last read and its exit.
  drain();
  close(pipe_fds[0]);
  result.exit_code = finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vlm::menubar::testing
