// A message from the page, as the bridge receives it: parsed, then its arguments checked by
// the program's command dispatcher. Commands that would start a request or a program are
// checked argument by argument instead of being run.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "commands/arguments.hpp"
#include "commands/command_dispatcher.hpp"
#include "fakes/fake_shell.hpp"
#include "menubar/menu_bar_snapshot.hpp"
#include "shell/bridge_script.hpp"
#include "station/like_payload.hpp"

namespace {

// Names the commands that must not reach the dispatcher here. A new command that goes to the
// network or opens a program has to be added, or the fuzzer will really run it.
bool starts_request_or_program(std::string_view name) {
  return name == "fetch_now_playing" || name == "fetch_saturday_mix_feed" ||
         name == "sync_wordpress_like" || name == "delete_wordpress_like" ||
         name == "open_support_url";
}

// Reads the same arguments whichever command was named and discards the results; the point is that
// no input makes the readers crash.
void check_arguments_only(std::string_view name, const nlohmann::json& args) {
  using namespace vlm::commands;
  (void)read_string(name, args, "endpoint");
  (void)read_string(name, args, "apiKey");
  (void)read_string(name, args, "url");
  if (auto favorite = read_present(name, args, "favorite")) {
    (void)vlm::station::like_payload_from_json(**favorite);
  }
}

}  // namespace

// The fakes and the dispatcher are built on the first input and reused, which keeps each run fast
// but carries their state over to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vlm::fakes::FakeApp* app = [] {
    auto* made = new vlm::fakes::FakeApp;
    made->add_window("main");
    return made;
  }();
  static vlm::menubar::MenuBarState* menu_bar = new vlm::menubar::MenuBarState;
  static vlm::station::HttpRuntime* http = new vlm::station::HttpRuntime;
  static vlm::commands::CommandDispatcher* dispatcher =
      new vlm::commands::CommandDispatcher({*app, *menu_bar, *http, {}});

  auto parsed =
      vlm::shell::parse_bridge_message(std::string_view(reinterpret_cast<const char*>(data), size));
  auto* message = std::get_if<vlm::shell::BridgeMessage>(&parsed);
  // A message the parser refused is an ordinary outcome, not a finding.
  if (message == nullptr) return 0;
  if (starts_request_or_program(message->command)) {
    check_arguments_only(message->command, message->args);
    return 0;
  }
  // Emptied for each input, since the recorded calls would otherwise pile up over a long run.
  app->events.clear();
  app->main_window().calls.clear();
  dispatcher->handle(message->command, message->args, [](vlm::Result<nlohmann::ordered_json>) {});
  return 0;
}
