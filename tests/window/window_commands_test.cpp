/*
 * Checks the window commands against a fake application whose windows log each request by name, in
 * order, in calls. Most tests set the fake's starting state, issue one command and compare the
 * whole log, so an extra, missing or reordered request fails as surely as a wrong one. Failures
 * are planted by step name through failures.fail(), and the command must hand their text back
 * unchanged. Each case builds its own FakeApp, so logs and planted failures do not carry over.
 */
#include "window/window_commands.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_shell.hpp"

namespace {

using vlm::fakes::FakeApp;
using vlm::fakes::FakeWindow;
using Calls = std::vector<std::string>;

TEST(SetWindowMode, CompactOnMaximisedWindowUnmaximisesThenSizesShowsCentresFocuses) {
  FakeApp app;
  FakeWindow& window = app.add_window("main");
  window.maximized = true;

  ASSERT_TRUE(vlm::window::set_window_mode(app, true));

  // The minimum is set before the size, and the window is shown before it is centred and focused.
  // The compact size serves as both minimum and size.
  EXPECT_EQ(window.calls, (Calls{"is_maximized", "unmaximize", "set_min_size 460x142",
                                 "set_size 460x142", "show", "center", "set_focus"}));
  EXPECT_FALSE(window.maximized);
}

TEST(SetWindowMode, FullModeOnHiddenWindowShowsItAndRaisesTheMinimum) {
  FakeApp app;
  FakeWindow& window = app.add_window("main");
  window.visible = false;

  ASSERT_TRUE(vlm::window::set_window_mode(app, false));

  // The maximised state is still asked for, but with a false answer no unmaximize request follows.
  EXPECT_EQ(window.calls, (Calls{"is_maximized", "set_min_size 720x496", "set_size 720x496", "show",
                                 "center", "set_focus"}));
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_EQ(FakeWindow::describe(window.min_size), "720x496");
}

TEST(SetWindowMode, FirstFailingStepEndsTheCommandWithTheShellText) {
  struct Case {
    std::string failing_step;
    Calls expected_calls;
  };
  // Each expected list is the full compact sequence cut just after the failing step: the fake logs
  // a request even when it fails, and nothing may come after it. A failing set_size, for example,
  // leaves four entries and no show.
  const std::vector<Case> cases = {
      {"is_maximized", {"is_maximized"}},
      {"unmaximize", {"is_maximized", "unmaximize"}},
      {"set_min_size", {"is_maximized", "unmaximize", "set_min_size 460x142"}},
      {"set_size", {"is_maximized", "unmaximize", "set_min_size 460x142", "set_size 460x142"}},
      {"show", {"is_maximized", "unmaximize", "set_min_size 460x142", "set_size 460x142", "show"}},
      {"center",
       {"is_maximized", "unmaximize", "set_min_size 460x142", "set_size 460x142", "show",
        "center"}},
      {"set_focus",
       {"is_maximized", "unmaximize", "set_min_size 460x142", "set_size 460x142", "show", "center",
        "set_focus"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_step);
    FakeApp app;
    FakeWindow& window = app.add_window("main");
    // Starting maximised brings unmaximize into the sequence, so that step can be made to fail
    // too.
    window.maximized = true;
    window.failures.fail(c.failing_step, "window request failed: " + c.failing_step);

    vlm::Status status = vlm::window::set_window_mode(app, true);

    ASSERT_FALSE(status);
    // The step's name is part of the planted text, which ties the error to this very step and not
    // to another one.
    EXPECT_EQ(status.error(), "window request failed: " + c.failing_step);
    EXPECT_EQ(window.calls, c.expected_calls);
  }
}

TEST(WindowCommands, WithoutMainWindowEachCommandSaysSoAndTouchesNoOtherWindow) {
  FakeApp app;
  FakeWindow& other = app.add_window("settings");

  // All four commands run while this list is built, before the first check. The unknown action
  // also gets the missing-window error, so the window is looked up before the action is judged.
  for (const auto& status :
       {vlm::window::set_window_mode(app, true), vlm::window::window_control(app, "close"),
        vlm::window::window_control(app, "no-such-action"), vlm::window::start_window_drag(app)}) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Main window was not found.");
  }
  // The commands must go by the name "main" and not fall back to whichever window exists.
  EXPECT_TRUE(other.calls.empty());
}

TEST(WindowControl, ActionsMapToTheirWindowRequests) {
  struct Case {
    std::string action;
    bool maximized_before;
    Calls expected_calls;
  };
  // "close" only hides the window. "zoom" is a toggle that asks for the current state first, so it
  // appears twice, once for each starting state.
  const std::vector<Case> cases = {
      {"close", false, {"hide"}},
      {"minimize", false, {"minimize"}},
      {"zoom", false, {"is_maximized", "maximize"}},
      {"zoom", true, {"is_maximized", "unmaximize"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    FakeApp app;
    FakeWindow& window = app.add_window("main");
    window.maximized = c.maximized_before;

    EXPECT_TRUE(vlm::window::window_control(app, c.action));
    EXPECT_EQ(window.calls, c.expected_calls);
  }
}

TEST(WindowControl, ZoomTwiceReturnsToTheEarlierState) {
  FakeApp app;
  FakeWindow& window = app.add_window("main");

  // The second call relies on the fake updating maximized after the first, so this covers the
  // toggle through real state changes and not a preset flag.
  ASSERT_TRUE(vlm::window::window_control(app, "zoom"));
  EXPECT_TRUE(window.maximized);
  ASSERT_TRUE(vlm::window::window_control(app, "zoom"));
  EXPECT_FALSE(window.maximized);
}

TEST(WindowControl, UnknownActionsAreRefusedAsSentWithoutTouchingTheWindow) {
  // Names must match exactly: other case, a trailing space and the empty string are refused.
  // "maximize" is refused as well, since it is a window request and not an action; the action is
  // "zoom".
  for (std::string action : {"Close", "Zoom", "MINIMIZE", "close ", "", "maximize"}) {
    SCOPED_TRACE(action);
    FakeApp app;
    FakeWindow& window = app.add_window("main");

    vlm::Status status = vlm::window::window_control(app, action);

    ASSERT_FALSE(status);
    // The action is repeated exactly as given, so "close " keeps its space and the empty string
    // leaves nothing after the colon.
    EXPECT_EQ(status.error(), "Unknown window action: " + action);
    EXPECT_TRUE(window.calls.empty());
  }
}

TEST(WindowControl, FailedWindowRequestGivesTheShellText) {
  FakeApp app;
  FakeWindow& window = app.add_window("main");
  window.failures.fail("is_maximized", "the window is gone");

  vlm::Status status = vlm::window::window_control(app, "zoom");

  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "the window is gone");
  // With the state unknown, zoom must not guess: neither maximize nor unmaximize follows the
  // failed question.
  EXPECT_EQ(window.calls, Calls{"is_maximized"});
}

TEST(StartWindowDrag, AsksTheMainWindowToFollowTheMouseAndPassesFailuresOn) {
  FakeApp app;
  FakeWindow& window = app.add_window("main");
  ASSERT_TRUE(vlm::window::start_window_drag(app));
  EXPECT_EQ(window.calls, Calls{"start_dragging"});

  // Planted only after the first drag has succeeded, so the same window shows both outcomes.
  window.failures.fail("start_dragging", "no button is held down");
  vlm::Status status = vlm::window::start_window_drag(app);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "no button is held down");
}

}  // namespace
