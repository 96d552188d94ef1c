/*
 * Drives the command dispatcher against a fake application and checks what each call replies, how
 * often and when. Commands that finish on the main thread go through call(), which reads the
 * answer as soon as handle() returns. Network commands reply through run_on_main(), so their tests
 * must pump the queue before they look at a result. Each test gets a fresh fixture, so recorded
 * window calls and events start empty.
 */
#include "commands/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "fakes/fake_shell.hpp"

namespace vlm::commands {
namespace {

using nlohmann::json;

// An application whose main loop is a queue the test drains, so a reply made on the HTTP
// runtime's thread is seen to arrive through the main loop, not inline.
class QueueingApp : public fakes::FakeApp {
 public:
  // Called from the HTTP runtime's thread as well as the test's, hence the lock. The task is only
  // stored; it runs when the test pumps.
  void run_on_main(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_all();
  }
  // Runs queued tasks until `done` holds or the time is up.
  bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit) {
    // One deadline covers the whole pump, not each wait. It is checked only while waiting, so a
    // task that has begun is never cut short.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // `done` is asked before any wait, so a condition that already holds returns true even with an
    // empty queue.
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // Released before the task runs, because a task that calls run_on_main() would otherwise
      // lock the same mutex twice.
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// Counts replies as well as keeping the last one, so a double reply shows. Before any reply ok()
// is false and error() is empty, which is why tests check `replies` too.
struct Answer {
  int replies = 0;
  std::optional<Result<nlohmann::ordered_json>> result;
  bool ok() const { return result && result->ok(); }
  std::string error() const { return result && !result->ok() ? result->error() : ""; }
};

class DispatcherTest : public ::testing::Test {
 protected:
  // The window commands look up the window labelled "main" and would fail without it.
  DispatcherTest() { app.add_window("main"); }

  // Only for commands that reply before handle() returns: the callback refers to the local
  // `answer`, which is gone by the time a later reply would arrive.
  Answer call(std::string_view name, json args = json::object()) {
    Answer answer;
    dispatcher.handle(name, args, [&answer](Result<nlohmann::ordered_json> result) {
      ++answer.replies;
      answer.result = std::move(result);
    });
    return answer;
  }

  QueueingApp app;
  menubar::MenuBarState menu_bar;
  // Nothing listens on port 9: network commands fail fast with the request-failed sentence.
  station::StationSettings settings{"https://127.0.0.1:9", "https://192.168.77.10",
                                    "https://127.0.0.1:9/wp-json/vlm-like/v1/likes",
                                    "http://dev.local/wp-json/vlm-like/v1/likes",
                                    "https://127.0.0.1:9/users/soundcloud:users:1/sounds.rss"};
  station::HttpRuntime http;
  // Declared last because its context is built from the members above, which therefore also
  // outlive it.
  CommandDispatcher dispatcher{CommandContext{app, menu_bar, http, settings}};
};

// A like with its keys all filled in. Cases that expect a refusal for another reason pass it
// whole, so that the favourite is not what fails.
json like() {
  return {{"appVersion", "0.1.4"},   {"artist", "A"},
          {"clientLikeId", "c-1"},   {"likedAt", "2026-12-15T08:00:00.000Z"},
          {"source", "vlm-desktop"}, {"title", "T"},
          {"trackId", "t-1"}};
}

TEST_F(DispatcherTest, RefusedCallsNameTheCommandAndTheFirstFailingKey) {
  struct Case {
    const char* command;
    json args;
    const char* expected_start;
    const char* also_mentions;
  };
  // Lacks only `isPlaying`, so the error has to name the key inside the snapshot as well as the
  // argument.
  const json snapshot_without_is_playing = {{"artist", ""}, {"title", ""}, {"volume", 0.5}};
  // Several rows fix the order of checks: `sync_wordpress_like` with a numeric `apiKey` and no
  // `endpoint` must complain about `endpoint`, and about `apiKey` only once the endpoint is there.
  const Case cases[] = {
      {"set_window_mode", json::object(), "invalid args `compact` for command `set_window_mode`",
       ""},
      {"set_window_mode",
       {{"compact", "true"}},
       "invalid args `compact` for command `set_window_mode`",
       "boolean"},
      {"set_window_mode", {{"compact", nullptr}}, "invalid args `compact`", ""},
      {"window_control",
       {{"action", 1}},
       "invalid args `action` for command `window_control`",
       "string"},
      {"open_support_url", json::object(), "invalid args `url` for command `open_support_url`", ""},
      {"set_menu_bar_only",
       {{"enabled", 1}},
       "invalid args `enabled` for command `set_menu_bar_only`",
       ""},
      {"set_hide_dock_icon",
       {{"enabled", true}},
       "invalid args `hidden` for command `set_hide_dock_icon`",
       ""},
      {"sync_menu_bar_state", json::object(), "invalid args `snapshot`", ""},
      {"sync_menu_bar_state",
       {{"snapshot", snapshot_without_is_playing}},
       "invalid args `snapshot` for command `sync_menu_bar_state`",
       "isPlaying"},
      {"sync_menu_bar_state", {{"snapshot", "x"}}, "invalid args `snapshot`", ""},
      {"sync_wordpress_like",
       {{"apiKey", 5}},
       "invalid args `endpoint` for command `sync_wordpress_like`",
       ""},
      {"sync_wordpress_like",
       {{"endpoint", "e"}, {"apiKey", 5}, {"favorite", like()}},
       "invalid args `apiKey`",
       "string"},
      {"delete_wordpress_like",
       {{"endpoint", "e"}, {"apiKey", "k"}},
       "invalid args `favorite` for command `delete_wordpress_like`",
       ""},
      {"delete_wordpress_like",
       {{"endpoint", "e"},
        {"apiKey", "k"},
        {
            "favorite",
            json(like()).erase("trackId"),
        }},
       "invalid args `favorite`",
       ""},
  };
  for (const Case& c : cases) {
    auto answer = call(c.command, c.args);
    EXPECT_EQ(answer.replies, 1) << c.command << " " << c.args;
    // Only the start is compared, which leaves the rest of the sentence free to explain what was
    // wrong with the value.
    EXPECT_TRUE(answer.error().starts_with(c.expected_start))
        << c.command << " " << c.args << " -> " << answer.error();
    // An empty `also_mentions` is found at position 0, so rows without a second expectation pass
    // here.
    EXPECT_NE(answer.error().find(c.also_mentions), std::string::npos) << answer.error();
  }
  // Checked once after the loop, so it covers the refused calls together.
  EXPECT_TRUE(app.main_window().calls.empty()) << "a refused call touched the window";
  EXPECT_TRUE(app.events.empty());
}

// Names match exactly: a capital letter, hyphens for underscores or a trailing space each make a
// different, unknown command. The empty name is reported the same way, leaving two spaces in
// "Command  not found".
TEST_F(DispatcherTest, UnknownNamesAreNotFoundAndChangeNothing) {
  for (const char* name :
       {"Fetch_now_playing", "fetch-now-playing", "", "quit", "sync_menu_bar_state "}) {
    auto answer = call(name, {{"compact", true}});
    EXPECT_EQ(answer.replies, 1);
    EXPECT_EQ(answer.error(), "Command " + std::string(name) + " not found");
  }
  EXPECT_TRUE(app.main_window().calls.empty());
}

TEST_F(DispatcherTest, MainThreadCommandsReplyBeforeReturning) {
  auto hidden = call("window_control", {{"action", "close"}});
  EXPECT_EQ(hidden.replies, 1);
  EXPECT_TRUE(hidden.ok()) << hidden.error();
  EXPECT_FALSE(*app.main_window().is_visible());

  // "Close" is a valid string argument, so it gets past the argument check and the refusal comes
  // from the window command itself.
  auto refused = call("window_control", {{"action", "Close"}});
  EXPECT_EQ(refused.error(), "Unknown window action: Close");

  // The snapshot is complete, with a blank title and a whole-number volume, so the call passes the
  // argument check and fails only because the menu bar was never set up.
  auto not_ready =
      call("sync_menu_bar_state",
           {{"snapshot", {{"artist", ""}, {"title", "  "}, {"isPlaying", false}, {"volume", 1}}}});
  EXPECT_EQ(not_ready.error(), "Menu bar is not ready yet.");
}

TEST_F(DispatcherTest, NetworkCommandsReplyLaterThroughTheMainLoop) {
  // Sized up front, so the callbacks can refer to its elements by index without the vector growing
  // beneath them.
  std::vector<Answer> answers(3);
  const char* names[] = {"fetch_now_playing", "fetch_saturday_mix_feed", "fetch_now_playing"};
  for (int i = 0; i < 3; ++i) {
    dispatcher.handle(names[i], json::object(),
                      [&answers, i](Result<nlohmann::ordered_json> result) {
                        ++answers[i].replies;
                        answers[i].result = std::move(result);
                      });
    // Holds however fast the request fails, because the reply waits in the queue until the test
    // pumps it.
    EXPECT_EQ(answers[i].replies, 0) << "a network command replied before handle() returned";
  }
  ASSERT_TRUE(
      app.pump_until([&] { return answers[0].replies && answers[1].replies && answers[2].replies; },
                     std::chrono::seconds(20)));
  EXPECT_TRUE(answers[0].error().starts_with("Now playing request failed: ")) << answers[0].error();
  EXPECT_TRUE(answers[1].error().starts_with("Saturday Mix request failed: "))
      << answers[1].error();
  // The first command is sent twice to show that overlapping calls of the same name each get their
  // own reply.
  EXPECT_TRUE(answers[2].error().starts_with("Now playing request failed: "));
  for (const Answer& answer : answers) EXPECT_EQ(answer.replies, 1);
}

// Both calls must end with a sentence about their arguments, not with a failed request. The first
// has a trailing slash on the endpoint and a blank key, and the endpoint error wins, so the
// endpoint is judged first. The second has spaces around a correct endpoint, which are tolerated,
// so its key of blanks and a tab is what gets refused as missing.
TEST_F(DispatcherTest, LikeChecksRunBeforeAnyNetworkUse) {
  Answer endpoint;
  dispatcher.handle("sync_wordpress_like",
                    {{"endpoint", "https://127.0.0.1:9/wp-json/vlm-like/v1/likes/"},
                     {"apiKey", "   "},
                     {"favorite", like()}},
                    [&](Result<nlohmann::ordered_json> r) {
                      ++endpoint.replies;
                      endpoint.result = std::move(r);
                    });
  Answer key;
  dispatcher.handle("delete_wordpress_like",
                    {{"endpoint", " https://127.0.0.1:9/wp-json/vlm-like/v1/likes "},
                     {"apiKey", " \t "},
                     {"favorite", like()}},
                    [&](Result<nlohmann::ordered_json> r) {
                      ++key.replies;
                      key.result = std::move(r);
                    });
  // Pumps until both have answered, whichever order the replies come in.
  ASSERT_TRUE(
      app.pump_until([&] { return endpoint.replies && key.replies; }, std::chrono::seconds(10)));
  EXPECT_EQ(endpoint.error(), "Unsupported WordPress likes endpoint.");
  EXPECT_EQ(key.error(), "WordPress likes API key is missing.");
}

}  // namespace
}  // namespace vlm::commands
