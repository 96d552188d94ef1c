// The host process itself never draws with OpenGL: its window, menus and the web view's
// software-rendered page all go through cairo. Yet at start GDK probes GLX and WebKit's web
// context probes EGL, and each probe loads the system's GL driver (with Mesa, its driver and
// LLVM: about 20 MB of the host's memory, for nothing). These two calls keep the drivers out of
// the host and let them into the web process, which cannot start without EGL.
#pragma once

namespace vlm::shell {

// Points both probes at nothing. Call it first in main, before any thread starts (it changes
// the environment). Does nothing where the user has set either variable.
void keep_graphics_drivers_out_of_host();

// Takes back what keep_graphics_drivers_out_of_host set. Called once the web context exists
// and before its first web process starts, so that process sees the user's own environment.
void let_graphics_drivers_into_web_processes();

}  // namespace vlm::shell
