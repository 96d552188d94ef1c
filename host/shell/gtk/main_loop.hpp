// Hands work from any thread to the GLib main loop: the one way tasks reach the main thread.
#pragma once

#include <functional>

namespace vlm::shell::gtk {

// Queues `task` to run once on the main loop; safe to call from worker threads.
void post_to_main_loop(std::function<void()> task);

}  // namespace vlm::shell::gtk
