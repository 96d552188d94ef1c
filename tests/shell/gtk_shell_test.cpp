// Runs the real GTK window with the embedded page (needs a display: run inside
// scripts/system-session.sh). The program's commands are answered by a recording handler, so
// this proves the page, the bridge and the event broadcast without the rest of the host.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "config/app_context.hpp"
#include "shell/shell_builder.hpp"

namespace vlm::shell {
namespace {

struct Call {
  std::string name;
  nlohmann::json args;
};

// Answers like the host would: now playing after a delay (as a network command does), null
// for everything else; records every call.
class ScriptedHandler : public CommandHandler {
 public:
  void handle(std::string_view name, const nlohmann::json& args, CommandReply reply) override {
    calls.push_back({std::string(name), args});
    if (name == "fetch_now_playing") {
      auto* pending = new CommandReply(std::move(reply));
      g_timeout_add(
          50,
          [](gpointer data) -> gboolean {
            auto* reply = static_cast<CommandReply*>(data);
            nlohmann::ordered_json track = {
                {"id", "t-1"},       {"artist", "Scripted Artist"}, {"title", "Scripted Title"},
                {"artUrl", nullptr}, {"duration", nullptr},         {"elapsed", nullptr}};
            nlohmann::ordered_json next = track;
            next["id"] = "t-2";
            (*reply)(nlohmann::ordered_json{{"track", track}, {"nextTrack", next}});
            delete reply;
            return G_SOURCE_REMOVE;
          },
          pending);
      return;
    }
    if (name == "fetch_saturday_mix_feed")
      return reply(make_error("Saturday Mix request failed: test"));
    reply(nlohmann::ordered_json(nullptr));
    if (on_call) on_call(calls.back());
  }
  std::vector<Call> calls;
  std::function<void(const Call&)> on_call;
};

std::optional<double> reported_volume(const Call& call) {
  if (call.name != "sync_menu_bar_state") return std::nullopt;
  return call.args.at("snapshot").at("volume").get<double>();
}

TEST(GtkShell, PageTalksToTheHostThroughTheBridge) {
  ScriptedHandler handler;
  App* app = nullptr;
  bool volume_event_sent = false;
  bool saw_track_report = false;
  bool saw_event_report = false;

  handler.on_call = [&](const Call& call) {
    if (call.name != "sync_menu_bar_state") return;
    const auto& snapshot = call.args.at("snapshot");
    if (snapshot.at("title") == "Scripted Title") saw_track_report = true;
    if (saw_track_report && !volume_event_sent) {
      volume_event_sent = true;
      // A menu entry's event reaches the page, which reports the new volume back.
      EXPECT_TRUE(app->emit("vlm-volume-set", 0.25).ok());
    }
    if (volume_event_sent && reported_volume(call) == 0.25) {
      saw_event_report = true;
      gtk_main_quit();
    }
  };

  ShellBuilder builder;
  bool had_main_window = false;
  bool had_other_window = true;
  builder.invoke_handler(&handler).setup([&](App& running) {
    app = &running;
    had_main_window = running.get_window("main") != nullptr;
    had_other_window = running.get_window("other") != nullptr;
    return Status::success();
  });
  g_timeout_add_seconds(
      40,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  builder.run(config::build_app_context());

  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(saw_track_report) << "the page never reported the fetched track";
  EXPECT_TRUE(saw_event_report) << "the page never acted on vlm-volume-set";
  bool asked_now_playing = false;
  for (const Call& call : handler.calls) asked_now_playing |= call.name == "fetch_now_playing";
  EXPECT_TRUE(asked_now_playing);
  EXPECT_TRUE(had_main_window);
  EXPECT_FALSE(had_other_window);
}

}  // namespace
}  // namespace vlm::shell
