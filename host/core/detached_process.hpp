#pragma once
// Starting a helper program that the host neither waits for nor reads from.
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vlm {

// Starts argv[0] (looked up on PATH) with exactly these arguments, no shell in between.
// Returns at once; the child is reaped in the background so it never lingers as a zombie.
// On failure the error is the system's description (strerror).
Status spawn_detached(const std::vector<std::string>& argv);

}  // namespace vlm
