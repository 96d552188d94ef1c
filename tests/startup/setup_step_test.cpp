/*
 * Runs the start-up step against a fake app that records calls and can be told to fail a named
 * one. The first test checks the successful run: policy, window icon and stored tray handles. The
 * second makes one call fail per case and checks whether the step's status is still ok.
 */
#include "startup/setup_step.hpp"

#include <gtest/gtest.h>

#include "config/app_context.hpp"
#include "fakes/fake_shell.hpp"

namespace vlm::startup {
namespace {

// The fake window records the icon call with the PNG's byte count. The same text serves as the
// expected call and as the name of the call to fail.
std::string icon_step() { return "set_icon_png " + std::to_string(config::app_icon_png().size()); }

TEST(SetupStep, ShowsInTheTaskbarSetsTheIconThenBuildsTheTray) {
  fakes::FakeApp app;
  auto& window = app.add_window("main");
  menubar::MenuBarState state;

  ASSERT_TRUE(run_setup_step(app, state).ok());
  ASSERT_EQ(app.policies.size(), 1u);
  EXPECT_EQ(app.policies.front(), shell::ActivationPolicy::Regular);
  EXPECT_EQ(window.calls, std::vector<std::string>{icon_step()});
  // The lock result is itself optional: the first dereference reaches the guard, the second the
  // stored handles.
  auto items = state.items.lock();
  ASSERT_TRUE(items.has_value());
  EXPECT_TRUE((**items).has_value()) << "the tray handles were not stored";
}

TEST(SetupStep, FailuresEndStartUpExceptAMissingWindow) {
  struct Case {
    const char* name;
    bool with_window;
    const char* failing_step;  // in the app, the window or the menu factory
    bool ok;
  };
  const Case cases[] = {
      {"no main window: no icon, still starts", false, nullptr, true},
      {"taskbar policy fails", true, "set_activation_policy", false},
      {"icon does not decode", true, "icon", false},
      {"tray cannot be built", true, "tray vlm-menu-bar", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeApp app;
    menubar::MenuBarState state;
    if (c.with_window) app.add_window("main");
    if (c.failing_step) {
      // "icon" is only a marker, since the real call name depends on the PNG's size and comes from
      // icon_step().
      const std::string step = c.failing_step;
      if (step == "set_activation_policy")
        app.failures.fail(step, "policy refused");
      else if (step == "icon")
        app.main_window().failures.fail(icon_step(), "bad PNG");
      else
        app.factory.failures.fail(step, "no tray");
    }
    const Status result = run_setup_step(app, state);
    EXPECT_EQ(result.ok(), c.ok) << (result.ok() ? "" : result.error());
  }
}

}  // namespace
}  // namespace vlm::startup
