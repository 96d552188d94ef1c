#include "shell/gtk/window_facility.hpp"

namespace vlm::shell::gtk {

namespace {

Result<nlohmann::ordered_json> as_reply(Status status) {
  if (!status) return make_error(status.error());
  return nlohmann::ordered_json(nullptr);
}

}  // namespace

bool WindowFacility::handle(App&, std::string_view operation, const nlohmann::json& args,
                            CommandReply& reply) {
  GtkShellWindow* window = window_ && window_->native() ? window_ : nullptr;
  auto need_window = [&]() {
    if (!window) reply(make_error("window not found"));
    return window != nullptr;
  };

  if (operation == "start_dragging") {
    if (need_window()) reply(as_reply(window->start_dragging()));
  } else if (operation == "set_position") {
    const auto x = args.find("x");
    const auto y = args.find("y");
    if (x == args.end() || y == args.end() || !x->is_number() || !y->is_number()) {
      reply(make_error("invalid args for command window|set_position: x and y must be numbers"));
    } else if (need_window()) {
      reply(as_reply(window->set_physical_position(static_cast<int>(x->get<double>()),
                                                   static_cast<int>(y->get<double>()))));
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
    auto maximized = window->is_maximized();
    if (!maximized)
      reply(make_error(maximized.error()));
    else
      reply(as_reply(*maximized ? window->unmaximize() : window->maximize()));
  } else if (operation == "set_size") {
    // Allowed only if a permission set ever grants it; the page uses set_window_mode.
    const auto width = args.find("width");
    const auto height = args.find("height");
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
