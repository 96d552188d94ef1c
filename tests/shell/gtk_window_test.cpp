// The GTK window's own requests that go wrong in subtle ways: a move started after the mouse
// button was already released, and page coordinates no int can hold. Needs a display with a
// window manager: run inside tests/session/system-session.sh.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "../menubar/pumped_command.hpp"
#include "fakes/fake_shell.hpp"
#include "shell/gtk/gtk_menu.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/testing/gtk_menu_readback.hpp"
#include "shell/gtk/window_facility.hpp"

namespace vlm::shell::gtk {
namespace {

using namespace std::chrono_literals;
using vlm::menubar::testing::run_pumping_main_loop;

// Drives a real top-level GTK window, with pointer input made by xdotool, and compares where the
// window ends up and what its requests answer. The fixture shows a fresh window for each test and
// wraps it in a GtkShellWindow, which the tests call directly or through a WindowFacility. The
// main loop has to run after each piece of input, since GTK takes in events and window moves only
// while it iterates.
void xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  // After the insert, args[1] is the subcommand, such as click. A failed ASSERT leaves only this
  // helper: the test is marked as failed but its body goes on.
  ASSERT_EQ(run_pumping_main_loop(args).exit_code, 0) << args[1];
  iterate_main_loop_until([] { return false; }, 100ms);
}

std::pair<int, int> root_origin(GtkWindow* window) {
  int x = 0, y = 0;
  // This is the corner of the window manager's frame, not of the page area.
  gdk_window_get_root_origin(gtk_widget_get_window(GTK_WIDGET(window)), &x, &y);
  return {x, y};
}

class GtkWindowRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ensure_gtk_initialised()) << "no display"; }

  void SetUp() override {
    native_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(native_, 300, 200);
    gtk_window_move(native_, 200, 150);
    gtk_widget_show_all(GTK_WIDGET(native_));
    window_ = std::make_unique<GtkShellWindow>("main", native_);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(iterate_main_loop_until(
        [&] { return gtk_widget_get_mapped(GTK_WIDGET(native_)) != FALSE; }, 5s));
    iterate_main_loop_until([] { return false; }, 500ms);  // the window manager places it
  }
  void TearDown() override {
    // The wrapper goes first, so that its destructor never meets a destroyed widget.
    window_.reset();
    gtk_widget_destroy(GTK_WIDGET(native_));
  }

  GtkWindow* native_ = nullptr;
  std::unique_ptr<GtkShellWindow> window_;
};

TEST(HeldButton, LowestHeldButtonOrNone) {
  // Modifier bits count for nothing, and with buttons 2 and 3 both down the answer is 2.
  const std::vector<std::pair<unsigned, int>> cases{
      {0, 0},
      {GDK_SHIFT_MASK | GDK_CONTROL_MASK, 0},
      {GDK_BUTTON1_MASK, 1},
      {GDK_BUTTON3_MASK, 3},
      {GDK_BUTTON2_MASK | GDK_BUTTON3_MASK, 2},
      {GDK_BUTTON5_MASK | GDK_SHIFT_MASK, 5},
  };
  for (const auto& [state, button] : cases) {
    EXPECT_EQ(GtkShellWindow::held_button(state), button) << std::hex << state;
  }
}

// A press and release that are both over before the request arrives must not start a move:
// the window would follow the pointer until the next click.
TEST_F(GtkWindowRequests, MoveStartsOnlyWhileAButtonIsHeld) {
  const auto [x, y] = root_origin(native_);
  // An offset of 150, 100 is about the middle of the 300 by 200 window.
  xdotool({"mousemove", std::to_string(x + 150), std::to_string(y + 100)});
  xdotool({"click", "1"});

  Status refused = window_->start_dragging();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No mouse button is held down to drag the window.");
  xdotool({"mousemove_relative", "--", "120", "80"});
  iterate_main_loop_until([] { return false; }, 500ms);
  EXPECT_EQ(root_origin(native_), std::make_pair(x, y)) << "the window followed the pointer";

  // With the button down the move starts, and ends with its release.
  xdotool({"mousemove", std::to_string(x + 150), std::to_string(y + 100)});
  xdotool({"mousedown", "1"});
  EXPECT_TRUE(window_->start_dragging());
  xdotool({"mousemove_relative", "--", "60", "40"});
  xdotool({"mouseup", "1"});
  iterate_main_loop_until([] { return false; }, 500ms);
  // The resting place is read after the release instead of worked out from the 60, 40 move, so the
  // check does not depend on how exactly the window manager follows the pointer.
  const auto released_at = root_origin(native_);
  xdotool({"mousemove_relative", "--", "90", "90"});
  iterate_main_loop_until([] { return false; }, 500ms);
  EXPECT_EQ(root_origin(native_), released_at) << "the window kept following the pointer";
}

TEST_F(GtkWindowRequests, SetPositionRefusesCoordinatesNoPixelCanHave) {
  GtkShellWindow* current = window_.get();
  WindowFacility facility(current);
  fakes::FakeApp app;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Besides the huge values and NaN, text in place of a number and a missing y are refused. 3e9 is
  // an ordinary double but lies above 2147483647, the largest 32-bit int.
  const std::vector<nlohmann::json> refused{
      {{"x", 1e30}, {"y", 10}},
      {{"x", 10}, {"y", -1e30}},
      {{"x", nan}, {"y", 10}},
      {{"x", "10"}, {"y", 10}},
      {{"x", 10}},
      {{"x", 3e9}, {"y", 0}},
  };
  for (const auto& args : refused) {
    std::optional<Result<nlohmann::ordered_json>> answer;
    CommandReply reply = [&](Result<nlohmann::ordered_json> r) { answer = std::move(r); };
    // handle() returns true because it knows the command; the refusal travels in the reply, which
    // must have come by the time handle() returns.
    ASSERT_TRUE(facility.handle(app, "set_position", args, reply));
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer) << args.dump();
  }
  std::optional<Result<nlohmann::ordered_json>> placed;
  CommandReply reply = [&](Result<nlohmann::ordered_json> r) { placed = std::move(r); };
  // A fraction is no reason to refuse: 40.7 is accepted.
  facility.handle(app, "set_position", {{"x", 40.7}, {"y", 30}}, reply);
  ASSERT_TRUE(placed.has_value());
  EXPECT_TRUE(*placed);
}

TEST_F(GtkWindowRequests, HideGuardKeepsTheWindowShown) {
  // An error from the guard stops the hide, and hide() passes that same error on to its caller.
  window_->set_hide_guard([] { return Status(Error{"kept"}); });
  Status hidden = window_->hide();
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), "kept");
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(native_)));
  window_->set_hide_guard([] { return Status::success(); });
  EXPECT_TRUE(window_->hide());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(native_)));
}

}  // namespace
}  // namespace vlm::shell::gtk
