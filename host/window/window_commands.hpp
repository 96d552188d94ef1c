#pragma once
// The page's window commands: mode switch, the three window buttons, drag, support links.
// Each runs on the main thread and answers success or one sentence; the first failing step
// ends it and the steps before it stay done.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/app.hpp"

namespace vlm::window {

inline constexpr std::string_view kMainWindowLabel = "main";

// Full mode is 720 x 496, compact mode 460 x 142; the minimum size follows the mode.
Status set_window_mode(shell::App& app, bool compact);
// "close" hides, "minimize" minimises, "zoom" toggles maximised. Case-sensitive.
Status window_control(shell::App& app, const std::string& action);
Status start_window_drag(shell::App& app);
// Opens one of the three configured support addresses in the listener's browser.
Status open_support_url(const std::string& url);

}  // namespace vlm::window
