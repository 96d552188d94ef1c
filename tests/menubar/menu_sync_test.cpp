/*
 * Checks how sync_menu_bar_state carries one report, a MenuBarSnapshot, into the tray menu. Most
 * cases use a fixture that first builds the tray on a fake app, so that the item handles are
 * stored in the state, and then compare the fake factory's change log or read entries back by id.
 * A failing entry cuts the rewrite short and leaves the lock usable, while an exception during it
 * poisons the lock around the handles, which later calls report as an error.
 */
#include "menubar/menu_sync.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_shell.hpp"
#include "menubar/tray.hpp"
#include "poison.hpp"

namespace {

using vlm::fakes::FakeApp;
using vlm::menubar::MenuBarSnapshot;
using vlm::menubar::MenuBarState;
using vlm::menubar::sync_menu_bar_state;
using Log = std::vector<std::string>;

// The volume tests two edges at once: 0.125 is 12.5 percent, shown rounded up as 13%, and it lies
// exactly between the presets 0 and 25, where the upper one gets the mark.
const MenuBarSnapshot kReport{"Ada Lune", "Night Drive", true, 0.125};

// The order matters here, because the failure cases below compare the log with prefixes of this
// list.
const Log kFullRewrite = {
    "set_text track_title Now Playing: Night Drive",
    "set_text track_artist Ada Lune",
    "set_text play_stop Stop",
    "set_text volume_label Volume 13%",
    "set_checked volume_0 off",
    "set_checked volume_25 on",
    "set_checked volume_50 off",
    "set_checked volume_75 off",
    "set_checked volume_100 off",
};

class MenuSync : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no case runs on a state without items.
  void SetUp() override { ASSERT_TRUE(vlm::menubar::build_tray(app, state)); }

  std::string label(const std::string& id) {
    for (const auto& weak : app.factory.all_entries) {
      auto entry = weak.lock();
      if (!entry || entry->id() != id) continue;
      if (auto item = std::dynamic_pointer_cast<vlm::shell::MenuItem>(entry)) return *item->text();
    }
    return "<none>";
  }
  bool checked(const std::string& id) {
    for (const auto& weak : app.factory.all_entries) {
      auto entry = weak.lock();
      if (!entry || entry->id() != id) continue;
      if (auto item = std::dynamic_pointer_cast<vlm::shell::CheckMenuItem>(entry))
        return *item->is_checked();
    }
    // Without this failure a missing item would read as unchecked and satisfy EXPECT_FALSE.
    ADD_FAILURE() << "no check item " << id;
    return false;
  }

  FakeApp app;
  MenuBarState state;
};

TEST_F(MenuSync, RewritesAllFourTextsAndAllFiveChecksInOrder) {
  ASSERT_TRUE(sync_menu_bar_state(state, kReport));
  EXPECT_EQ(app.factory.changes, kFullRewrite);

  // Unchanged reports still rewrite everything: the menu is the only record.
  app.factory.changes.clear();
  ASSERT_TRUE(sync_menu_bar_state(state, kReport));
  EXPECT_EQ(app.factory.changes, kFullRewrite);
}

TEST_F(MenuSync, EmptyReportShowsDefaultsWithOnlyTheNearestPresetChecked) {
  // An empty artist and a blank title both fall back to the default texts. For 0.72 the nearest
  // preset is 75, at a distance of 0.03 against 0.22 for 50.
  ASSERT_TRUE(sync_menu_bar_state(state, {"", "  ", false, 0.72}));
  EXPECT_EQ(label("track_title"), "Now Playing: Radio Velmora");
  EXPECT_EQ(label("track_artist"), "Live underground radio");
  EXPECT_EQ(label("play_stop"), "Play");
  EXPECT_EQ(label("volume_label"), "Volume 72%");
  for (const char* id : {"volume_0", "volume_25", "volume_50", "volume_100"}) {
    EXPECT_FALSE(checked(id)) << id;
  }
  EXPECT_TRUE(checked("volume_75"));
  // The mode checks belong to the mode switches, not to the report.
  for (const auto& change : app.factory.changes) {
    EXPECT_EQ(change.find("menu_bar_only"), std::string::npos);
    EXPECT_EQ(change.find("hide_dock_icon"), std::string::npos);
  }
}

TEST_F(MenuSync, FirstFailingChangeEndsTheCallEarlierOnesStay) {
  struct Case {
    std::string failing;
    std::size_t changes_made;  // entries of kFullRewrite that were attempted
  };
  // The refused change is logged too: when volume_0 fails, the four texts and that fifth change
  // are in the log, giving 5. The keys leave out the new value.
  const std::vector<Case> cases = {
      {"set_text track_title", 1},   {"set_text track_artist", 2}, {"set_text play_stop", 3},
      {"set_text volume_label", 4},  {"set_checked volume_0", 5},  {"set_checked volume_75", 8},
      {"set_checked volume_100", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    // A new app for each case keeps the log and the planned failure of one case out of the next.
    FakeApp fresh;
    MenuBarState fresh_state;
    ASSERT_TRUE(vlm::menubar::build_tray(fresh, fresh_state));
    fresh.factory.failures.fail(c.failing, "menu entry is gone");

    vlm::Status status = sync_menu_bar_state(fresh_state, kReport);

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "menu entry is gone");
    EXPECT_EQ(fresh.factory.changes,
              Log(kFullRewrite.begin(), kFullRewrite.begin() + c.changes_made));
  }
}

TEST_F(MenuSync, FailedArtistLeavesTheNewTitleAndTheOldRest) {
  app.factory.failures.fail("set_text track_artist", "menu entry is gone");
  ASSERT_FALSE(sync_menu_bar_state(state, kReport));
  EXPECT_EQ(label("track_title"), "Now Playing: Night Drive");
  EXPECT_EQ(label("track_artist"), "Live underground radio");
  EXPECT_EQ(label("play_stop"), "Play");
  // This mark dates from the build; a completed report would have moved it to volume_25.
  EXPECT_TRUE(checked("volume_75"));
}

// A plain TEST, since the fixture would build the items. This message differs from the one for a
// poisoned lock.
TEST(MenuSyncWithoutItems, BeforeTheItemIsBuiltTheCallIsRefusedAndChangesNothing) {
  MenuBarState state;
  vlm::Status status = sync_menu_bar_state(state, kReport);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Menu bar is not ready yet.");
}

TEST_F(MenuSync, PoisonedHandlesAnswerUnavailableOnEveryLaterCall) {
  vlm::menubar::testing::poison(state.items);
  // The second call shows that a refused call does not clear the poison.
  for (int call = 0; call < 2; ++call) {
    vlm::Status status = sync_menu_bar_state(state, kReport);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Menu bar items are unavailable.");
  }
  EXPECT_TRUE(app.factory.changes.empty());
}

TEST_F(MenuSync, CrashInsideAChangePoisonsTheHandlesForTheRestOfTheRun) {
  app.factory.failures.throw_at("set_text play_stop");
  EXPECT_THROW((void)sync_menu_bar_state(state, kReport), vlm::fakes::FakeCrash);

  // With the planned crash removed, the next refusal can come only from the lock that the
  // exception left poisoned.
  app.factory.failures.clear();
  vlm::Status status = sync_menu_bar_state(state, kReport);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Menu bar items are unavailable.");
}

}  // namespace
