#pragma once
#include <array>
#include <functional>
#include <string_view>

#include "menubar/menu_bar_snapshot.hpp"
#include "menubar/menu_bar_state.hpp"
#include "shell/app.hpp"
#include "shell/command_handler.hpp"
#include "station/station_commands.hpp"

namespace vlm::commands {

// What the commands are given besides the page's arguments.
struct CommandContext {
  shell::App& app;
  menubar::MenuBarState& menu_bar;
  station::HttpRuntime& http;
  station::StationSettings station;
  // Hears every well-formed menu bar report after the menu has taken it (the desktop's media
  // controls follow the same reports).
  std::function<void(const menubar::MenuBarSnapshot&)> on_menu_bar_report = {};
};

inline constexpr std::array<std::string_view, 11> command_names{
    "fetch_now_playing",     "fetch_saturday_mix_feed", "sync_wordpress_like",
    "delete_wordpress_like", "set_window_mode",         "window_control",
    "start_window_drag",     "open_support_url",        "sync_menu_bar_state",
    "set_menu_bar_only",     "set_hide_dock_icon"};

// The host's one handler for page commands. Main-thread commands reply before handle()
// returns; network commands start on the HTTP runtime and reply later from the main loop.
class CommandDispatcher final : public shell::CommandHandler {
 public:
  explicit CommandDispatcher(CommandContext context) : context_(std::move(context)) {}
  void handle(std::string_view name, const nlohmann::json& args,
              shell::CommandReply reply) override;

 private:
  // Hands a network command's reply, made on the runtime thread, to the main loop.
  station::Reply on_main(shell::CommandReply reply);

  CommandContext context_;
};

}  // namespace vlm::commands
