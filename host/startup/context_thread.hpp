#pragma once
#include "shell/app_context.hpp"

namespace vlm::startup {

// Builds the application context on its own thread with an 8 MiB stack and waits for it.
// Failures end the process with their fatal message.
shell::AppContext build_context_on_large_stack();

}  // namespace vlm::startup
