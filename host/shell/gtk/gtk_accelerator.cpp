/*
 * Splits a text such as "Shift+A" at its plus signs, gathers the leading names into a modifier
 * mask and looks the last part up as a GDK key, refusing the whole text if a part is unknown.
 */
#include "shell/gtk/gtk_accelerator.hpp"

#include <cctype>
#include <sstream>
#include <vector>

namespace vlm::shell::gtk {

Result<Accelerator> parse_accelerator(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, '+');) parts.push_back(part);
  // "Ctrl++" splits into "Ctrl" and an empty last part, so plus cannot be named as the key this
  // way.
  if (parts.empty() || parts.back().empty()) return Error{"Unsupported accelerator: " + text};

  Accelerator accelerator;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& modifier = parts[i];
    if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl" ||
        modifier == "Control") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_CONTROL_MASK);
    } else if (modifier == "Shift") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_SHIFT_MASK);
    } else if (modifier == "Alt") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_MOD1_MASK);
    } else {
      return Error{"Unsupported accelerator: " + text};
    }
  }
  std::string key = parts.back();
  if (key.size() == 1) {
    // Shift travels only in the modifiers: "A" becomes the keyval of "a".
    accelerator.key = gdk_unicode_to_keyval(std::tolower(static_cast<unsigned char>(key[0])));
  } else {
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    accelerator.key = gdk_keyval_from_name(key.c_str());
  }
  // GDK answers a name it does not know with VoidSymbol.
  if (accelerator.key == GDK_KEY_VoidSymbol || accelerator.key == 0) {
    return Error{"Unsupported accelerator: " + text};
  }
  return accelerator;
}

}  // namespace vlm::shell::gtk
