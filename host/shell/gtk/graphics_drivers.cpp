#include "shell/graphics_drivers.hpp"

#include <glib.h>

namespace vlm::shell {

namespace {

// GLVND's list of EGL vendor files: a file that can never exist leaves it without a vendor.
constexpr const char* egl_vendor_files = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr const char* no_egl_vendor = "/dev/null/no-egl-vendor.json";
// GTK 3's switch for its own GL, GLX visuals included.
constexpr const char* gdk_gl = "GDK_GL";

bool set_here = false;

}  // namespace

void keep_graphics_drivers_out_of_host() {
  if (g_getenv(egl_vendor_files) != nullptr || g_getenv(gdk_gl) != nullptr) return;
  g_setenv(egl_vendor_files, no_egl_vendor, FALSE);
  g_setenv(gdk_gl, "disable", FALSE);
  set_here = true;
}

void let_graphics_drivers_into_web_processes() {
  if (!set_here) return;
  // Only removals from here on: other threads may be reading the environment, and unsetting
  // moves entries in place where setting may reallocate it under them.
  g_unsetenv(egl_vendor_files);
  g_unsetenv(gdk_gl);
  set_here = false;
}

}  // namespace vlm::shell
