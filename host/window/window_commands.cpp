/*
 * Carries out the page's window commands on the main window, which is looked up anew for each
 * call. Every command passes the first error it meets back to the page, so a failed step leaves
 * the later ones undone.
 */
#include "window/window_commands.hpp"

#include "shell/window.hpp"

namespace vlm::window {
namespace {

constexpr shell::LogicalSize kFullSize{720, 496};
constexpr shell::LogicalSize kCompactSize{460, 142};

Result<shell::Window*> main_window(shell::App& app) {
  shell::Window* window = app.get_window(kMainWindowLabel);
  if (window == nullptr) return Error{"Main window was not found."};
  return window;
}

// A failed query is returned as an error, not taken to mean "not maximised".
Status unmaximize_if_maximized(shell::Window& window) {
  auto maximized = window.is_maximized();
  if (!maximized) return Error{maximized.error()};
  return *maximized ? window.unmaximize() : Status::success();
}

Status toggle_maximized(shell::Window& window) {
  auto maximized = window.is_maximized();
  if (!maximized) return Error{maximized.error()};
  return *maximized ? window.unmaximize() : window.maximize();
}

}  // namespace

Status set_window_mode(shell::App& app, bool compact) {
  auto window = main_window(app);
  if (!window) return Error{window.error()};
  shell::Window& target = **window;
  const shell::LogicalSize size = compact ? kCompactSize : kFullSize;

  if (Status s = unmaximize_if_maximized(target); !s) return s;
  // The minimum changes before the size: going from full to compact, the old minimum of 720 x 496
  // would otherwise stand against 460 x 142.
  if (Status s = target.set_min_size(size); !s) return s;
  if (Status s = target.set_size(size); !s) return s;
  // A window hidden by its close button comes back with the mode switch.
  if (Status s = target.show(); !s) return s;
  // Centred after resizing, so that the new size decides the position.
  if (Status s = target.center(); !s) return s;
  return target.set_focus();
}

Status window_control(shell::App& app, const std::string& action) {
  auto window = main_window(app);
  if (!window) return Error{window.error()};
  shell::Window& target = **window;

  // Closing only hides: playback and the menu bar item carry on without the window.
  if (action == "close") return target.hide();
  if (action == "minimize") return target.minimize();
  if (action == "zoom") return toggle_maximized(target);
  // Reached by any other spelling too, such as "Close".
  return Error{"Unknown window action: " + action};
}

Status start_window_drag(shell::App& app) {
  auto window = main_window(app);
  if (!window) return Error{window.error()};
  return (*window)->start_dragging();
}

}  // namespace vlm::window
