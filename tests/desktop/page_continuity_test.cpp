// A page reloaded after its web process died: what the tray is shown at the loss, and which
// events the reloaded page gets to restore the listener's volume and playback.
#include "desktop/page_continuity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_shell.hpp"

namespace vlm::desktop {
namespace {

menubar::MenuBarSnapshot report(bool playing, double volume) {
  return {"Artist", "Title", playing, volume};
}

class PageContinuityTest : public ::testing::Test {
 protected:
  std::vector<std::string> event_texts() const {
    std::vector<std::string> texts;
    for (const auto& event : app.events) texts.push_back(event.name + " " + event.payload.dump());
    return texts;
  }

  fakes::FakeApp app;
  std::vector<menubar::MenuBarSnapshot> shown;
  PageContinuity continuity{app, [this](const menubar::MenuBarSnapshot& s) { shown.push_back(s); }};
};

TEST_F(PageContinuityTest, TheReloadedPageGetsBackWhatTheListenerHad) {
  struct Case {
    const char* name;
    menubar::MenuBarSnapshot before;       // the last report before the loss
    menubar::MenuBarSnapshot first_after;  // the reloaded page's first report
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"playing at the starting volume",
       report(true, 0.72),
       report(false, 0.72),
       {"vlm-toggle-playback null"}},
      {"playing at another volume",
       report(true, 0.25),
       report(false, 0.72),
       {"vlm-volume-set 0.25", "vlm-toggle-playback null"}},
      {"stopped at another volume",
       report(false, 0.0),
       report(false, 0.72),
       {"vlm-volume-set 0.0"}},
      {"stopped, nothing changed", report(false, 0.72), report(false, 0.72), {}},
      // A page that already plays again must not be toggled off.
      {"reloaded page already playing", report(true, 0.72), report(true, 0.72), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.events.clear();
    shown.clear();
    continuity.on_report(c.before);
    continuity.on_page_lost();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].is_playing) << "the tray must not claim sound once the page is gone";
    EXPECT_EQ(shown[0].title, c.before.title);
    EXPECT_EQ(shown[0].volume, c.before.volume);
    EXPECT_TRUE(app.events.empty()) << "nothing is sent before the page listens again";

    continuity.on_report(c.first_after);
    EXPECT_EQ(event_texts(), c.events);
    // Later reports are the page's own business.
    continuity.on_report(report(false, 0.5));
    EXPECT_EQ(event_texts(), c.events);
  }
}

TEST_F(PageContinuityTest, TwoLossesBeforeTheReloadRestoreTheFirstState) {
  continuity.on_report(report(true, 0.25));
  continuity.on_page_lost();
  continuity.on_page_lost();  // died again while loading
  continuity.on_report(report(false, 0.72));
  EXPECT_EQ(event_texts(),
            (std::vector<std::string>{"vlm-volume-set 0.25", "vlm-toggle-playback null"}));
}

TEST_F(PageContinuityTest, ALossBeforeAnyReportChangesNothing) {
  continuity.on_page_lost();
  EXPECT_TRUE(shown.empty());
  continuity.on_report(report(false, 0.72));
  EXPECT_TRUE(app.events.empty());
}

}  // namespace
}  // namespace vlm::desktop
