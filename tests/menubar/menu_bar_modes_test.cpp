/*
 * Drives the two window modes, menu bar only and hidden Dock icon, against recording fakes. A mode
 * change stores its flag, then for menu bar only hides or shows the window, and finally refreshes:
 * both check marks are written, then the Dock policy is applied. An error ends this sequence where
 * it happens and leaves the flag as set. The tests prove the order by checking which later
 * recordings stay empty. Choosing "show" is the exception, as it carries on past failures.
 */
#include "menubar/menu_bar_modes.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_shell.hpp"
#include "menubar/tray.hpp"
#include "poison.hpp"

namespace {

using vlm::fakes::FakeApp;
using vlm::fakes::FakeWindow;
using vlm::menubar::MenuBarState;
using vlm::shell::ActivationPolicy;
using Calls = std::vector<std::string>;
using Policies = std::vector<ActivationPolicy>;
namespace menubar = vlm::menubar;

class MenuBarModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(menubar::build_tray(app, state));
    // Building the tray may leave its own recordings; clearing them lets tests compare the list
    // with exactly what one action wrote.
    app.factory.changes.clear();
  }
  // Calls the tray's handler directly, with no widget in between, so only the reaction to an id is
  // under test.
  void choose(const std::string& id) { app.factory.tray->on_menu_event(id); }
  // The first star unwraps the lock result and the second reads through the guard, so the mutex
  // must not be poisoned. The guard is a temporary that lets go once the value has been copied
  // out.
  bool flag(vlm::PoisonableMutex<bool>& lock) { return **lock.lock(); }

  FakeApp app;
  FakeWindow& window = app.add_window("main");
  MenuBarState state;
};

TEST_F(MenuBarModes, MenuBarOnlyHidesThenShowsAndFocusesKeepingTheDockIcon) {
  choose("menu_bar_only");
  EXPECT_EQ(window.calls, Calls{"hide"});
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(flag(state.menu_bar_only));
  // A refresh writes both marks even when only one flag changed, and in this order.
  EXPECT_EQ(app.factory.changes,
            (Calls{"set_checked menu_bar_only on", "set_checked hide_dock_icon off"}));
  EXPECT_EQ(app.policies, Policies{ActivationPolicy::Regular});

  window.calls.clear();
  app.factory.changes.clear();
  choose("menu_bar_only");
  EXPECT_EQ(window.calls, (Calls{"show", "set_focus"}));
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(flag(state.menu_bar_only));
  EXPECT_EQ(app.factory.changes,
            (Calls{"set_checked menu_bar_only off", "set_checked hide_dock_icon off"}));
  // Unlike the other recordings, the policies were not cleared: one Regular comes from each click.
  EXPECT_EQ(app.policies, (Policies{ActivationPolicy::Regular, ActivationPolicy::Regular}));
}

TEST_F(MenuBarModes, HideDockIconSwitchesThePolicyWithoutTouchingTheWindow) {
  choose("hide_dock_icon");
  EXPECT_TRUE(flag(state.hide_dock_icon));
  EXPECT_EQ(app.factory.changes,
            (Calls{"set_checked menu_bar_only off", "set_checked hide_dock_icon on"}));
  choose("hide_dock_icon");
  EXPECT_FALSE(flag(state.hide_dock_icon));
  EXPECT_EQ(app.policies, (Policies{ActivationPolicy::Accessory, ActivationPolicy::Regular}));
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(MenuBarModes, OpenPlayerLeavesMenuBarOnlyModeAndBringsTheWindowBack) {
  // Enters the mode directly, then drops the recordings of that step so that only the effects of
  // "show" remain.
  ASSERT_TRUE(menubar::set_menu_bar_only(app, state, true));
  window.calls.clear();
  app.factory.changes.clear();

  choose("show");

  EXPECT_FALSE(flag(state.menu_bar_only));
  EXPECT_EQ(app.factory.changes,
            (Calls{"set_checked menu_bar_only off", "set_checked hide_dock_icon off"}));
  // One show and one focus in total: leaving the mode must not bring the window back a second
  // time.
  EXPECT_EQ(window.calls, (Calls{"show", "set_focus"}));
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
}

TEST_F(MenuBarModes, OpenPlayerInNormalModeOnlyShowsAndFocuses) {
  // Set on the fake directly, so no "hide" call is recorded and the menu-bar-only flag stays off.
  window.visible = false;  // closed with the page's close button
  choose("show");
  EXPECT_EQ(window.calls, (Calls{"show", "set_focus"}));
  EXPECT_FALSE(flag(state.menu_bar_only));
  // The refresh runs even though the mode was already off, which is why one policy is recorded.
  EXPECT_EQ(app.policies, Policies{ActivationPolicy::Regular});
}

TEST_F(MenuBarModes, OpenPlayerIgnoresFailuresAndStillTriesToFocus) {
  window.failures.fail("show", "window is gone");
  app.failures.fail("set_activation_policy", "no taskbar");
  EXPECT_NO_THROW(choose("show"));
  // The fake records a call even when it is told to fail, so "show" is listed. The focus attempt
  // after it is what the test is about.
  EXPECT_EQ(window.calls, (Calls{"show", "set_focus"}));
}

TEST_F(MenuBarModes, MissingMainWindowIsNotAnError) {
  app.windows.clear();
  // With no window to hide, the step is skipped and the refresh still runs. A window that exists
  // but fails is treated differently: it ends the change with an error.
  ASSERT_TRUE(menubar::set_menu_bar_only(app, state, true));
  EXPECT_TRUE(flag(state.menu_bar_only));
  EXPECT_EQ(app.factory.changes,
            (Calls{"set_checked menu_bar_only on", "set_checked hide_dock_icon off"}));
  EXPECT_NO_THROW(choose("show"));
}

TEST_F(MenuBarModes, HidingTheDockIconTwiceOrShowingItWhenShownSucceeds) {
  ASSERT_TRUE(menubar::set_hide_dock_icon(app, state, false));
  // Asking for the state already in force is not short-cut; the policy is applied again.
  EXPECT_EQ(app.policies, Policies{ActivationPolicy::Regular});
  ASSERT_TRUE(menubar::set_hide_dock_icon(app, state, true));
  ASSERT_TRUE(menubar::set_hide_dock_icon(app, state, true));
  EXPECT_EQ(app.policies.back(), ActivationPolicy::Accessory);
}

TEST_F(MenuBarModes, FailedWindowChangeKeepsTheNewFlagAndSkipsTheRefresh) {
  window.failures.fail("hide", "the window is gone");
  vlm::Status status = menubar::set_menu_bar_only(app, state, true);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "the window is gone");
  // The flag is stored before the window is touched and is not rolled back, so it can be on while
  // the window is still visible. Marks and policy are untouched because the refresh comes later.
  EXPECT_TRUE(flag(state.menu_bar_only));
  EXPECT_TRUE(app.factory.changes.empty());
  EXPECT_TRUE(app.policies.empty());

  window.failures.clear();
  // Leaving the mode makes two window calls. Failing only the second shows that its error is
  // returned as well.
  window.failures.fail("set_focus", "cannot raise");
  status = menubar::set_menu_bar_only(app, state, false);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "cannot raise");
  EXPECT_FALSE(flag(state.menu_bar_only));
}

TEST_F(MenuBarModes, FailedCheckEndsTheRefreshBeforeTheDockPolicy) {
  // The marks are written one after the other and the policy comes last, so a failure at either
  // mark must leave the policies empty. Failures are cleared on each pass to keep just one active.
  for (std::string failing : {"set_checked menu_bar_only", "set_checked hide_dock_icon"}) {
    SCOPED_TRACE(failing);
    app.factory.failures.clear();
    app.policies.clear();
    app.factory.failures.fail(failing, "check item is gone");
    vlm::Status status = menubar::set_hide_dock_icon(app, state, true);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "check item is gone");
    EXPECT_TRUE(app.policies.empty());
    EXPECT_TRUE(flag(state.hide_dock_icon));
  }
}

TEST_F(MenuBarModes, FailedPolicyIsReported) {
  app.failures.fail("set_activation_policy", "window manager refused");
  vlm::Status status = menubar::set_hide_dock_icon(app, state, true);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "window manager refused");
}

// No tray is built here, so the state holds no item handles. Absent handles are skipped, whereas a
// poisoned lock around them is an error.
TEST(MenuBarModesWithoutItems, RefreshStillAppliesTheDockPolicy) {
  FakeApp app;
  MenuBarState state;
  ASSERT_TRUE(menubar::set_hide_dock_icon(app, state, true));
  EXPECT_EQ(app.policies, Policies{ActivationPolicy::Accessory});
  ASSERT_TRUE(menubar::update_menu_bar_checks(app, state));
  EXPECT_EQ(app.policies.back(), ActivationPolicy::Accessory);
}

// The argument says whether the Dock icon is visible, the opposite sense of the hide_dock_icon
// flag.
TEST(ApplyDockPolicy, VisibleMeansRegularHiddenMeansAccessory) {
  FakeApp app;
  ASSERT_TRUE(menubar::apply_macos_dock_policy(app, true));
  ASSERT_TRUE(menubar::apply_macos_dock_policy(app, false));
  EXPECT_EQ(app.policies, (Policies{ActivationPolicy::Regular, ActivationPolicy::Accessory}));
  app.failures.fail("set_activation_policy", "refused");
  EXPECT_EQ(menubar::apply_macos_dock_policy(app, true).error(), "refused");
}

TEST_F(MenuBarModes, PoisonedLocksAnswerTheirSentences) {
  struct Case {
    const char* name;
    void (*poison)(MenuBarState&);
    std::string menu_bar_only_error;
    std::string hide_dock_error;
  };
  // The refresh needs both flags and the handles, so one poisoned lock fails either setter. With
  // the hide-Dock flag poisoned, set_menu_bar_only still stores its own flag and gets the Dock
  // sentence from the refresh.
  const std::vector<Case> cases = {
      {"menu-bar-only flag", [](MenuBarState& s) { menubar::testing::poison(s.menu_bar_only); },
       "Menu bar mode state is unavailable.", "Menu bar mode state is unavailable."},
      {"hide-Dock flag", [](MenuBarState& s) { menubar::testing::poison(s.hide_dock_icon); },
       "Dock icon state is unavailable.", "Dock icon state is unavailable."},
      {"item handles", [](MenuBarState& s) { menubar::testing::poison(s.items); },
       "Menu bar items are unavailable.", "Menu bar items are unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A poisoned lock stays poisoned across the three calls below, so each row needs its own
    // application and state.
    FakeApp fresh;
    fresh.add_window("main");
    MenuBarState fresh_state;
    ASSERT_TRUE(menubar::build_tray(fresh, fresh_state));
    c.poison(fresh_state);

    EXPECT_EQ(menubar::set_menu_bar_only(fresh, fresh_state, true).error(), c.menu_bar_only_error);
    EXPECT_EQ(menubar::set_hide_dock_icon(fresh, fresh_state, true).error(), c.hide_dock_error);
    EXPECT_EQ(menubar::update_menu_bar_checks(fresh, fresh_state).error(), c.hide_dock_error);
    EXPECT_TRUE(fresh.policies.empty()) << "no policy change after a poisoned lock";
  }
}

TEST_F(MenuBarModes, PoisonedMenuBarOnlyFlagLeavesTheWindowAloneWhenToggled) {
  menubar::testing::poison(state.menu_bar_only);
  // A toggle has to read the old value first. With that lock poisoned there is nothing to invert,
  // so the click changes nothing.
  choose("menu_bar_only");
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(app.factory.changes.empty());

  // "Open Player" cannot clear the flag but still brings the window back.
  choose("show");
  EXPECT_EQ(window.calls, (Calls{"show", "set_focus"}));
}

TEST_F(MenuBarModes, PoisonedHideDockFlagIsNotToggled) {
  menubar::testing::poison(state.hide_dock_icon);
  choose("hide_dock_icon");
  EXPECT_TRUE(app.policies.empty());
  EXPECT_TRUE(app.factory.changes.empty());
}

}  // namespace
