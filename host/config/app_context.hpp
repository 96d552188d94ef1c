#pragma once
#include <span>

#include "shell/app_context.hpp"

namespace vlm::config {

// The application context made from the build configuration: identity, the main window,
// the page assets, the page's permissions, the updater settings.
shell::AppContext build_app_context();

// Operations the page in window "main" may call through the shell.
shell::PermissionSet main_window_permissions();

// The 512 x 512 application image set as the window icon.
std::span<const unsigned char> app_icon_png();

}  // namespace vlm::config
