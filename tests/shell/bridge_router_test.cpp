/*
 * Checks where the router sends a command and which ones it refuses. Names of the form
 * plugin:facility|operation are checked against the window's permissions and then go to the
 * facility of that name; plain names go to the program's handler. The recording classes stand at
 * both ends, note what reached them and reply at once, so a test can compare the reply with the
 * calls that were made.
 */
#include "shell/bridge_router.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/app_context.hpp"
#include "fakes/fake_shell.hpp"

namespace vlm::shell {
namespace {

class RecordingHandler : public CommandHandler {
 public:
  void handle(std::string_view name, const nlohmann::json& args, CommandReply reply) override {
    calls.emplace_back(name);
    last_args = args;
    reply(nlohmann::ordered_json("handled"));
  }
  std::vector<std::string> calls;
  nlohmann::json last_args;
};

class RecordingFacility : public Facility {
 public:
  explicit RecordingFacility(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(App&, std::string_view operation, const nlohmann::json&,
              CommandReply& reply) override {
    if (operation == "unimplemented_here") return false;
    calls.emplace_back(operation);
    reply(nlohmann::ordered_json(nullptr));
    return true;
  }
  std::vector<std::string> calls;

 private:
  std::string name_;
};

struct Answer {
  bool replied = false;
  // Starts out as an error, so a command that got no reply cannot pass for a success.
  Result<nlohmann::ordered_json> result = make_error("no reply");
};

class BridgeRouterTest : public ::testing::Test {
 protected:
  Answer send(const std::string& command, nlohmann::json args = nlohmann::json::object()) {
    Answer answer;
    // The callback writes to a local by reference, so this works only while replies arrive before
    // route returns. A handler that kept the reply for later would write to an object that is
    // gone.
    router.route({command, std::move(args)}, [&](Result<nlohmann::ordered_json> result) {
      EXPECT_FALSE(answer.replied) << "replied twice";
      answer.replied = true;
      answer.result = std::move(result);
    });
    return answer;
  }

  fakes::FakeApp app;
  PermissionSet permissions = config::main_window_permissions();
  RecordingFacility window{"window"};
  RecordingFacility process{"process"};
  RecordingFacility notification{"notification"};
  RecordingHandler handler;
  // Stays last: members are built in the order they are declared, and the router is given the ones
  // above.
  BridgeRouter router{app, permissions, {&window, &process, &notification}, &handler};
};

TEST_F(BridgeRouterTest, ProgramCommandsGoToTheHandlerWithTheirArguments) {
  auto answer = send("set_window_mode", {{"compact", true}});
  ASSERT_TRUE(answer.replied);
  EXPECT_EQ(*answer.result, "handled");
  EXPECT_EQ(handler.calls, std::vector<std::string>{"set_window_mode"});
  EXPECT_EQ(handler.last_args, nlohmann::json({{"compact", true}}));
}

TEST_F(BridgeRouterTest, PermissionTableOfTheMainWindow) {
  struct Case {
    const char* command;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:window|start_dragging", true},
      {"plugin:window|set_position", true},
      {"plugin:window|outer_position", true},
      {"plugin:window|toggle_maximize", true},
      {"plugin:window|set_size", false},
      {"plugin:window|close", false},
      {"plugin:window|destroy", false},
      {"plugin:window|set_always_on_top", false},
      {"plugin:process|restart", true},
      {"plugin:process|exit", false},
      {"plugin:notification|notify", true},
      {"plugin:notification|request_permission", true},
      {"plugin:updater|check", true},
      {"plugin:updater|download_and_install", true},
      {"plugin:shell|open", false},
      {"plugin:fs|read_file", false},
      {"plugin:", false},
  };
  for (const Case& c : cases) {
    // The recorders keep their calls across rows, so each row compares counts from before and
    // after its own command.
    const auto before = window.calls.size() + process.calls.size() + notification.calls.size();
    auto answer = send(c.command);
    ASSERT_TRUE(answer.replied) << c.command;
    const auto after = window.calls.size() + process.calls.size() + notification.calls.size();
    if (c.allowed) {
      // Allowed means only that the error, if there is one, is not a refusal. The updater rows
      // rely on this: no such facility is registered here, so they fail as not found and still
      // count as allowed.
      EXPECT_FALSE(answer.result.ok() == false &&
                   answer.result.error().find("not allowed") != std::string::npos)
          << c.command;
    } else {
      ASSERT_FALSE(answer.result.ok()) << c.command;
      EXPECT_NE(answer.result.error().find("not allowed"), std::string::npos) << c.command;
      EXPECT_EQ(before, after) << "refused operation reached a facility: " << c.command;
    }
  }
  // Plugin commands, refused or not, must not fall through to the program's handler.
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(BridgeRouterTest, AllowedOperationsReachTheirFacility) {
  send("plugin:window|start_dragging");
  send("plugin:process|restart");
  EXPECT_EQ(window.calls, std::vector<std::string>{"start_dragging"});
  EXPECT_EQ(process.calls, std::vector<std::string>{"restart"});
}

TEST_F(BridgeRouterTest, AllowedButMissingOperationIsNotFound) {
  auto no_facility = send("plugin:updater|check");
  ASSERT_FALSE(no_facility.result.ok());
  EXPECT_EQ(no_facility.result.error(), "Command plugin:updater|check not found");
}

TEST(BridgeRouterWithoutHandler, ProgramCommandsAreNotFound) {
  fakes::FakeApp app;
  // The permission set is empty, yet the error below is "not found" and not a refusal: plain
  // commands are not judged by it.
  PermissionSet permissions;
  BridgeRouter router(app, permissions, {}, nullptr);
  bool replied = false;
  router.route({"fetch_now_playing", nlohmann::json::object()},
               [&](Result<nlohmann::ordered_json> r) {
                 // Set before the assertions, because a failed ASSERT leaves only this lambda and
                 // the check after route still has to see that a reply came.
                 replied = true;
                 ASSERT_FALSE(r.ok());
                 EXPECT_EQ(r.error(), "Command fetch_now_playing not found");
               });
  EXPECT_TRUE(replied);
}

}  // namespace
}  // namespace vlm::shell
