// Opens the player's page to a WebDriver (WebKitWebDriver) for system tests: the web context
// accepts automation sessions, and each session drives the one view the window shows.
#pragma once
#include <webkit2/webkit2.h>

#include "shell/app_context.hpp"

namespace vlm::shell::gtk {

// Call before the first web process starts. `view` is where the window's view will be kept;
// it is read when a session asks for a view, so it may still be empty now.
void allow_automation(WebKitWebContext* context, const Identity& identity, WebKitWebView** view);

}  // namespace vlm::shell::gtk
