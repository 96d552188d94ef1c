/*
 * Checks the tray menu from its construction to the effect of its clicks, on a fake app that
 * records what it is asked to do. build_tray creates the entries through the app's factory, hangs
 * the menu on a tray item and leaves the handles in MenuBarState for later reports. Clicks are
 * played by calling the tray item's on_menu_event with an entry id, after which the tests look at
 * the broadcast events, menu changes, window calls and policies. Construction failures and a
 * poisoned handle lock are tested through the error that sync_menu_bar_state then gives.
 */
#include "menubar/tray.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/fake_shell.hpp"
#include "menubar/menu_bar_glyph.hpp"
#include "menubar/menu_sync.hpp"
#include "poison.hpp"

namespace {

using nlohmann::json;
using vlm::fakes::FakeApp;
using vlm::fakes::FakeCheckMenuItem;
using vlm::fakes::FakeMenu;
using vlm::fakes::FakeMenuItem;
using vlm::fakes::FakeSeparator;
using vlm::fakes::FakeSubmenu;
using vlm::menubar::build_tray;
using vlm::menubar::handle_menu_event;
using vlm::menubar::MenuBarState;

// One line per entry: kind|id|label|enabled|checked|accelerator.
std::string describe(const vlm::shell::MenuEntryPtr& entry) {
  if (std::dynamic_pointer_cast<FakeSeparator>(entry)) return "separator";
  if (auto sub = std::dynamic_pointer_cast<FakeSubmenu>(entry)) {
    return "submenu|" + sub->id() + "|" + sub->text + "|" + (sub->enabled ? "on" : "off");
  }
  // A check line ends in its mark, "x" or a blank, and has no accelerator field, as in
  // "check|volume_75|75%|on|x".
  if (auto check = std::dynamic_pointer_cast<FakeCheckMenuItem>(entry)) {
    return "check|" + check->id() + "|" + *check->text() + "|" +
           (*check->is_enabled() ? "on" : "off") + "|" + (*check->is_checked() ? "x" : " ");
  }
  auto item = std::dynamic_pointer_cast<FakeMenuItem>(entry);
  // The accelerator field is written even when empty, so such a line ends in a bar, as in
  // "item|show|Open Player|on|".
  return "item|" + item->id() + "|" + *item->text() + "|" + (*item->is_enabled() ? "on" : "off") +
         "|" + item->accelerator();
}

std::vector<std::string> describe_all(const std::vector<vlm::shell::MenuEntryPtr>& entries) {
  std::vector<std::string> lines;
  for (const auto& entry : entries) lines.push_back(describe(entry));
  return lines;
}

TEST(BuildTray, CreatesTheEntriesInTheFixedOrder) {
  FakeApp app;
  MenuBarState state;
  ASSERT_TRUE(build_tray(app, state));
  // This is the order of the factory calls, not of the menu: the volume entries come before the
  // submenu that holds them, and the four separators come after quit. The tray item comes last
  // because it needs the finished menu.
  EXPECT_EQ(app.factory.created,
            (std::vector<std::string>{"item track_title",    "item track_artist",
                                      "item show",           "item compact",
                                      "item play_stop",      "item volume_label",
                                      "item volume_down",    "item volume_up",
                                      "check volume_0",      "check volume_25",
                                      "check volume_50",     "check volume_75",
                                      "check volume_100",    "submenu volume",
                                      "check menu_bar_only", "check hide_dock_icon",
                                      "item quit",           "separator",
                                      "separator",           "separator",
                                      "separator",           "menu",
                                      "tray vlm-menu-bar"}));
}

TEST(BuildTray, MenuReadsAsAStoppedPlayerAtVolume72BeforeAnyReport) {
  FakeApp app;
  MenuBarState state;
  ASSERT_TRUE(build_tray(app, state));
  ASSERT_TRUE(app.factory.tray);
  // The tray item holds the menu through a more general pointer, so the cast to the fake is needed
  // to reach its entries.
  auto menu = std::dynamic_pointer_cast<FakeMenu>(app.factory.tray->menu);
  ASSERT_TRUE(menu);

  EXPECT_EQ(describe_all(menu->entries), (std::vector<std::string>{
                                             "item|track_title|Now Playing: Radio Velmora|off|",
                                             "item|track_artist|Live underground radio|off|",
                                             "separator",
                                             "item|show|Open Player|on|",
                                             "item|compact|Mini Mode|on|",
                                             "item|play_stop|Play|on|CmdOrCtrl+Space",
                                             "separator",
                                             "submenu|volume|Volume|on",
                                             "separator",
                                             "check|menu_bar_only|Menu Bar Only Mode|on| ",
                                             "check|hide_dock_icon|Hide Dock Icon|on| ",
                                             "separator",
                                             "item|quit|Quit|on|CmdOrCtrl+Q",
                                         }));
  // Index 7 is the volume submenu: three entries up to the first separator, three more and a
  // second separator come before it. Moving an entry above it means changing this index.
  auto volume = std::dynamic_pointer_cast<FakeSubmenu>(menu->entries[7]);
  EXPECT_EQ(describe_all(volume->entries), (std::vector<std::string>{
                                               "item|volume_label|Volume 72%|off|",
                                               "item|volume_down|Volume Down|on|",
                                               "item|volume_up|Volume Up|on|",
                                               "check|volume_0|Mute|on| ",
                                               "check|volume_25|25%|on| ",
                                               "check|volume_50|50%|on| ",
                                               "check|volume_75|75%|on|x",
                                               "check|volume_100|100%|on| ",
                                           }));
}

TEST(BuildTray, TrayItemCarriesTheGlyphTooltipAndLeftClickMenu) {
  FakeApp app;
  MenuBarState state;
  ASSERT_TRUE(build_tray(app, state));
  const auto& tray = *app.factory.tray;
  EXPECT_EQ(tray.id, "vlm-menu-bar");
  EXPECT_EQ(tray.tooltip, "Radio Velmora");
  EXPECT_TRUE(tray.icon_is_template);
  EXPECT_TRUE(tray.menu_on_left_click);
  EXPECT_TRUE(tray.on_menu_event);

  // The icon must be the glyph byte for byte, so the header read from the glyph below holds for
  // the tray's icon as well.
  auto glyph = vlm::menubar::menu_bar_glyph_png();
  EXPECT_EQ(tray.icon_png, std::vector<unsigned char>(glyph.begin(), glyph.end()));
  auto header = vlm::menubar::read_png_header(glyph);
  ASSERT_TRUE(header) << header.error();
  EXPECT_EQ(header->width, 44u);
  EXPECT_EQ(header->height, 44u);
  EXPECT_EQ(header->bit_depth, 8);
  // In a PNG header, colour type 6 means RGB with an alpha channel.
  EXPECT_EQ(header->color_type, 6);
}

// Fails one creation step per round, from the first item to the tray item itself, so that the
// clean-up is tested with few and with many entries already made.
TEST(BuildTray, FirstFailureEndsTheBuildReleasesEntriesAndStoresNoHandles) {
  for (std::string failing :
       {"item track_title", "item show", "check volume_50", "submenu volume",
        "check hide_dock_icon", "item quit", "separator", "menu", "tray vlm-menu-bar"}) {
    SCOPED_TRACE(failing);
    FakeApp app;
    MenuBarState state;
    app.factory.failures.fail(failing, "cannot create " + failing);

    vlm::Status status = build_tray(app, state);

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "cannot create " + failing);
    // The factory logs an attempt even if it fails, so the failing step has to be the last one in
    // the log.
    EXPECT_EQ(app.factory.created.back(), failing) << "nothing is created after the failure";
    // Counts entries still alive, so a handle kept anywhere after the failed build would show up
    // here.
    EXPECT_EQ(app.factory.live_entries(), 0u);
    EXPECT_FALSE(app.factory.tray);
    // "Not ready" rather than "unavailable" shows that no handles were stored and that the failure
    // did not poison the lock.
    EXPECT_EQ(vlm::menubar::sync_menu_bar_state(state, {"", "", false, 0}).error(),
              "Menu bar is not ready yet.");
  }
}

TEST(BuildTray, PoisonedHandleLockStillGivesAWorkingMenuButNoSync) {
  FakeApp app;
  MenuBarState state;
  // Poisoned before the build, so build_tray meets a lock it cannot use for storing the handles
  // and must still succeed.
  vlm::menubar::testing::poison(state.items);

  ASSERT_TRUE(build_tray(app, state));
  // The click still gets through with the handle lock poisoned, so playback control does not
  // depend on the stored handles.
  app.factory.tray->on_menu_event("play_stop");
  EXPECT_EQ(app.events.size(), 1u);
  EXPECT_EQ(vlm::menubar::sync_menu_bar_state(state, {"", "", false, 0}).error(),
            "Menu bar items are unavailable.");
}

TEST(MenuEvents, PlaybackAndVolumeEntriesBroadcastTheirEventOnly) {
  struct Case {
    const char* id;
    const char* event;
    // A nullptr here becomes JSON null, the payload expected of the two toggle events; the volume
    // events carry a number.
    json payload;
  };
  const std::vector<Case> cases = {
      {"play_stop", "vlm-toggle-playback", nullptr}, {"compact", "vlm-toggle-compact", nullptr},
      {"volume_0", "vlm-volume-set", 0.0},           {"volume_25", "vlm-volume-set", 0.25},
      {"volume_50", "vlm-volume-set", 0.5},          {"volume_75", "vlm-volume-set", 0.75},
      {"volume_100", "vlm-volume-set", 1.0},         {"volume_up", "vlm-volume-nudge", 0.08},
      {"volume_down", "vlm-volume-nudge", -0.08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    FakeApp app;
    // The window is there so that a stray show or hide would be recorded and caught below.
    auto& window = app.add_window("main");
    MenuBarState state;
    ASSERT_TRUE(build_tray(app, state));

    // Twice: an already checked preset or a repeated nudge sends the same value again.
    app.factory.tray->on_menu_event(c.id);
    app.factory.tray->on_menu_event(c.id);

    ASSERT_EQ(app.events.size(), 2u);
    for (const auto& event : app.events) {
      EXPECT_EQ(event.name, c.event);
      EXPECT_EQ(event.payload, c.payload);
      // The JSON library treats 0 and 0.0 as equal, so the comparison above would accept an
      // integer for volume_0 or volume_100. This line also demands the same number kind; for null
      // both sides are false.
      EXPECT_EQ(event.payload.is_number_float(), c.payload.is_number_float());
    }
    // A click leaves texts and marks alone, even for a preset; they change when a report goes
    // through sync_menu_bar_state.
    EXPECT_TRUE(app.factory.changes.empty()) << "the menu waits for the page's report";
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(app.policies.empty());
  }
}

TEST(MenuEvents, InformationLinesAndUnknownIdsDoNothing) {
  FakeApp app;
  auto& window = app.add_window("main");
  MenuBarState state;
  ASSERT_TRUE(build_tray(app, state));
  // Besides the information lines, these are the ids of the submenu and the tray item, an empty
  // id, and near misses in case or with a trailing blank, which show that ids are matched exactly.
  // If "Quit" were taken for "quit", the fake exit would be thrown out of this loop.
  for (const char* id : {"track_title", "track_artist", "volume_label", "volume", "Quit",
                         "PLAY_STOP", "show ", "", "vlm-menu-bar"}) {
    app.factory.tray->on_menu_event(id);
  }
  EXPECT_TRUE(app.events.empty());
  EXPECT_TRUE(app.factory.changes.empty());
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(app.policies.empty());
}

TEST(MenuEvents, FailedBroadcastIsDropped) {
  FakeApp app;
  MenuBarState state;
  ASSERT_TRUE(build_tray(app, state));
  // Makes the broadcast itself fail; the click handler has to swallow that error and return
  // normally.
  app.failures.fail("emit", "no page listens");
  EXPECT_NO_THROW(app.factory.tray->on_menu_event("volume_up"));
}

TEST(MenuEvents, QuitEndsTheProgramWithStatusZero) {
  FakeApp app;
  MenuBarState state;
  try {
    // Called directly and without build_tray, since quitting needs no menu items. The fake app
    // throws FakeExit in place of ending the process, which lets the test read the status.
    handle_menu_event(app, state, "quit");
    // Reached only if the call returns, which must count as a failure, because otherwise the test
    // would pass without having seen an exit.
    FAIL() << "quit returned";
  } catch (const vlm::fakes::FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_TRUE(app.events.empty());
}

}  // namespace
