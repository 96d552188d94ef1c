/*
 * Answers the page's window operations by turning each into a call on the native window and the
 * result into a reply. handle() matches the operation's name, checks its arguments where it takes
 * them, then that the window exists, and replies once to a name it knows. Numbers from the page
 * pass through pixel_coordinate() on the way in, and plain statuses through as_reply() on the way
 * out.
 */
#include "shell/gtk/window_facility.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace vlm::shell::gtk {

namespace {

// A page coordinate as a whole pixel, when it is a finite number an int can hold; converting
// anything else (1e30, NaN) to int is undefined.
std::optional<int> pixel_coordinate(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  // Both limits of int are exact as doubles. The test sees the number before its fraction is
  // dropped: 2147483647 passes, 2147483647.5 is refused.
  if (!std::isfinite(number) || number < static_cast<double>(std::numeric_limits<int>::min()) ||
      number > static_cast<double>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  // Rounds towards zero: 12.9 becomes 12, -0.5 becomes 0.
  return static_cast<int>(number);
}

// A success has no value to carry, so the page receives JSON null.
Result<nlohmann::ordered_json> as_reply(Status status) {
  if (!status) return make_error(status.error());
  return nlohmann::ordered_json(nullptr);
}

}  // namespace

// False means the name is unknown and nothing was replied; true means a reply went out, even if it
// was an error.
bool WindowFacility::handle(App&, std::string_view operation, const nlohmann::json& args,
                            CommandReply& reply) {
  // Looked up on each call, because window_ refers to a pointer held elsewhere; one without a
  // native window counts as missing.
  GtkShellWindow* window = window_ && window_->native() ? window_ : nullptr;
  // Sends the error itself, so after false the caller must not reply again.
  auto need_window = [&]() {
    if (!window) reply(make_error("window not found"));
    return window != nullptr;
  };

  if (operation == "start_dragging") {
    if (need_window()) reply(as_reply(window->start_dragging()));
  } else if (operation == "set_position") {
    const auto x = args.find("x");
    const auto y = args.find("y");
    const auto px = x == args.end() ? std::nullopt : pixel_coordinate(*x);
    const auto py = y == args.end() ? std::nullopt : pixel_coordinate(*y);
    // Checked before the window, so bad arguments are reported even when there is no window.
    if (!px || !py) {
      reply(make_error(
          "invalid args for command window|set_position: x and y must be numbers of pixels"));
    } else if (need_window()) {
      reply(as_reply(window->set_physical_position(*px, *py)));
    }
  } else if (operation == "outer_position") {
    if (!need_window()) return true;
    auto position = window->physical_position();
    if (!position)
      reply(make_error(position.error()));
    else
      reply(nlohmann::ordered_json{{"x", position->first}, {"y", position->second}});
  } else if (operation == "is_maximized") {
    if (!need_window()) return true;
    auto maximized = window->is_maximized();
    if (!maximized)
      reply(make_error(maximized.error()));
    else
      reply(nlohmann::ordered_json(*maximized));
  } else if (operation == "is_visible") {
    if (!need_window()) return true;
    auto visible = window->is_visible();
    if (!visible)
      reply(make_error(visible.error()));
    else
      reply(nlohmann::ordered_json(*visible));
  } else if (operation == "scale_factor") {
    if (need_window()) reply(nlohmann::ordered_json(window->scale_factor()));
  } else if (operation == "toggle_maximize") {
    if (!need_window()) return true;
    // The direction depends on the present state; if that cannot be read, the window is left
    // alone.
    auto maximized = window->is_maximized();
    if (!maximized)
      reply(make_error(maximized.error()));
    else
      reply(as_reply(*maximized ? window->unmaximize() : window->maximize()));
  } else if (operation == "set_size") {
    // Allowed only if a permission set ever grants it; the page uses set_window_mode.
    const auto width = args.find("width");
    const auto height = args.find("height");
    // Stricter than set_position: 800 passes, 800.0 does not.
    if (width == args.end() || height == args.end() || !width->is_number_integer() ||
        !height->is_number_integer()) {
      reply(make_error("invalid args for command window|set_size"));
    } else if (need_window()) {
      reply(as_reply(window->set_size({width->get<int>(), height->get<int>()})));
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace vlm::shell::gtk
