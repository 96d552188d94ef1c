#pragma once
// Key equivalents as the menus write them ("CmdOrCtrl+Space") turned into GTK's key and
// modifiers. Includes GTK: host/shell only.
#include <gtk/gtk.h>

#include <string>

#include "core/result.hpp"

namespace vlm::shell::gtk {

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// "CmdOrCtrl+Space" -> Ctrl+space. On Linux the Command side of CmdOrCtrl is Control.
Result<Accelerator> parse_accelerator(const std::string& text);

}  // namespace vlm::shell::gtk
