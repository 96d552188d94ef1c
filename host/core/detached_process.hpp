#pragma once
// Starting other programs from the host: a helper it neither waits for nor reads from, and a
// fresh start of the host itself in place of the running process. Both give the new program
// a clean start: default signal handling, an empty signal mask and only standard input,
// output and error open.
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vlm {

// Starts argv[0] (looked up on PATH) with exactly these arguments, no shell in between.
// Returns at once; the child is reaped in the background so it never lingers as a zombie.
// On failure the error is the system's description (strerror).
Status spawn_detached(const std::vector<std::string>& argv);

// Replaces the running process with `path` and these arguments (execv). Returns only on
// failure, with the system's description; the process is then left as it was.
Status replace_process(const std::string& path, const std::vector<std::string>& argv);

}  // namespace vlm
