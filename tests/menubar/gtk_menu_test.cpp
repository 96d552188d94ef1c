// The menu bar menu built on real GTK widgets (run in a throw-away desktop session by
// tests/session/system-session.sh).
#include "shell/gtk/gtk_menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "gtk_tray_app.hpp"
#include "menubar/menu_bar_glyph.hpp"
#include "menubar/menu_sync.hpp"
#include "menubar/tray.hpp"
#include "shell/gtk/testing/gtk_menu_readback.hpp"

namespace {

using vlm::menubar::MenuBarState;
using vlm::menubar::testing::GtkTrayApp;
using vlm::shell::gtk::MenuEntryView;
namespace gtk = vlm::shell::gtk;

// Flattens an entry to one line, such as "check|volume_75|75%|on|x", so that a whole menu can be
// compared as a list of strings and a failure prints readably. The fields run kind, id, label, on
// or off, then the check mark, the accelerator and "hidden" where they apply.
std::string describe(const MenuEntryView& entry) {
  using Kind = MenuEntryView::Kind;
  std::string line = entry.kind == Kind::Separator ? "separator"
                     : entry.kind == Kind::Check   ? "check"
                     : entry.kind == Kind::Submenu ? "submenu"
                                                   : "item";
  // A separator prints as its bare kind, so its id and label are left out of the comparison.
  if (entry.kind != Kind::Separator) {
    line += "|" + entry.id + "|" + entry.label + "|" + (entry.enabled ? "on" : "off");
  }
  if (entry.kind == Kind::Check) line += entry.checked ? "|x" : "| ";
  if (!entry.accelerator.empty()) line += "|" + entry.accelerator;
  // Only hidden entries are marked, so an expected line without the word also asserts that the
  // entry is visible.
  if (!entry.visible) line += "|hidden";
  return line;
}

std::vector<std::string> describe_all(const std::vector<MenuEntryView>& entries) {
  std::vector<std::string> lines;
  for (const auto& entry : entries) lines.push_back(describe(entry));
  return lines;
}

// Builds the complete tray on real widgets for each test, with a recording application behind it.
// Tests click through choose(), then look at what the application recorded or read the widgets
// back through tray().
class GtkMenu : public ::testing::Test {
 protected:
  // Widgets need an initialised GTK and a display, so this runs once before the first fixture
  // creates its factory.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk::ensure_gtk_initialised()) << "no display"; }

  void SetUp() override { ASSERT_TRUE(vlm::menubar::build_tray(app, state)); }

  // Reads the widgets afresh on each call. A failed read is recorded with EXPECT because ASSERT
  // cannot be used in a function that returns a value; the caller then gets a default TrayView.
  gtk::TrayView tray() {
    auto view = gtk::read_tray(*app.gtk_menus, "vlm-menu-bar");
    EXPECT_TRUE(view) << view.error();
    return view ? *view : gtk::TrayView{};
  }
  // Position 7 is the volume entry in the top-level order that the first test pins down. Adding or
  // moving an entry above it shifts this index and the bare ones used in the tests below.
  const MenuEntryView& volume_submenu(const gtk::TrayView& view) { return view.menu.at(7); }
  // Activates the entry through the factory rather than calling the handler directly. The ASSERT
  // ends only this helper, not the calling test. Activating a greyed entry must also count as
  // success here, since a test below chooses two of them.
  void choose(const std::string& id) {
    ASSERT_TRUE(gtk::activate_tray_entry(*app.gtk_menus, "vlm-menu-bar", id));
  }

  GtkTrayApp app{VLM_TEST_ICON_DIR};
  // The initialiser calls app.add_window, so app has to be declared before this reference.
  vlm::fakes::FakeWindow& window = app.add_window("main");
  MenuBarState state;
};

TEST_F(GtkMenu, BuiltMenuReadsBackWithIdsLabelsOrderStatesAndAccelerators) {
  gtk::TrayView view = tray();
  EXPECT_EQ(view.id, "vlm-menu-bar");
  EXPECT_EQ(view.title, "Radio Velmora");
  EXPECT_EQ(view.icon_name, "vlm-menu-bar");
  EXPECT_EQ(view.icon_theme_path, VLM_TEST_ICON_DIR);
  EXPECT_TRUE(view.active);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VLM_TEST_ICON_DIR) /
                                      vlm::menubar::kMenuBarGlyphFileName));

  // No report has arrived yet, so these are the starting labels. The two information lines are off
  // because they only display text.
  EXPECT_EQ(describe_all(view.menu), (std::vector<std::string>{
                                         "item|track_title|Now Playing: Radio Velmora|off",
                                         "item|track_artist|Live underground radio|off",
                                         "separator",
                                         "item|show|Open Player|on",
                                         "item|compact|Mini Mode|on",
                                         "item|play_stop|Play|on|Ctrl+Space",
                                         "separator",
                                         "submenu|volume|Volume|on",
                                         "separator",
                                         "check|menu_bar_only|Menu Bar Only Mode|on| ",
                                         "check|hide_dock_icon|Hide Dock Icon|on| ",
                                         "separator",
                                         "item|quit|Quit|on|Ctrl+Q",
                                     }));
  // The starting volume of 72% is no preset itself; the mark goes to the nearest one, 75%.
  EXPECT_EQ(describe_all(volume_submenu(view).children), (std::vector<std::string>{
                                                             "item|volume_label|Volume 72%|off",
                                                             "item|volume_down|Volume Down|on",
                                                             "item|volume_up|Volume Up|on",
                                                             "check|volume_0|Mute|on| ",
                                                             "check|volume_25|25%|on| ",
                                                             "check|volume_50|50%|on| ",
                                                             "check|volume_75|75%|on|x",
                                                             "check|volume_100|100%|on| ",
                                                         }));
}

TEST_F(GtkMenu, ReportRewritesTheWidgetsThroughTheStoredHandles) {
  // The snapshot lists the artist before the title, the reverse of the menu's order. The title
  // carries an underscore because GTK can read one in a label as a mnemonic marker, and it has to
  // come back as plain text.
  ASSERT_TRUE(
      vlm::menubar::sync_menu_bar_state(state, {"Ada Lune", "Señales_en la niebla", true, 0.125}));
  gtk::TrayView view = tray();
  EXPECT_EQ(view.menu[0].label, "Now Playing: Señales_en la niebla");
  EXPECT_EQ(view.menu[1].label, "Ada Lune");
  EXPECT_EQ(view.menu[5].label, "Stop");
  EXPECT_EQ(view.menu[5].accelerator, "Ctrl+Space") << "relabelling keeps the accelerator";
  const auto& volume = volume_submenu(view).children;
  // 0.125 is 12.5%, shown as 13%. That is nearer to 25 than to 0, so the second preset gets the
  // mark below.
  EXPECT_EQ(volume[0].label, "Volume 13%");
  std::vector<bool> checks;
  // The first three children are the volume line and the two step entries; the presets 0, 25, 50,
  // 75 and 100 start at index 3.
  for (std::size_t i = 3; i < volume.size(); ++i) checks.push_back(volume[i].checked);
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(GtkMenu, ClickingAPresetSendsItsValueButLeavesTheMarksToTheReport) {
  choose("volume_75");  // already checked
  choose("volume_25");
  // Both clicks must send an event, including the one on the preset that is already marked. The
  // payload is a fraction of 1, not a percent, and 0.75 and 0.25 are exact as doubles, so plain
  // equality works.
  ASSERT_EQ(app.events.size(), 2u);
  EXPECT_EQ(app.events[0].payload, 0.75);
  EXPECT_EQ(app.events[1].payload, 0.25);

  const auto& volume = volume_submenu(tray()).children;
  EXPECT_TRUE(volume[6].checked) << "75% keeps its mark";
  EXPECT_FALSE(volume[4].checked) << "25% waits for the page's report";
}

TEST_F(GtkMenu, ClicksReachTheHandlerOnceWithTheEntryId) {
  choose("play_stop");
  choose("volume_up");
  choose("compact");
  // Three clicks, three events: a signal handled twice would show up here. ASSERT stops the test
  // before the indexing below if the count is wrong.
  ASSERT_EQ(app.events.size(), 3u);
  EXPECT_EQ(app.events[0].name, "vlm-toggle-playback");
  EXPECT_EQ(app.events[1].name, "vlm-volume-nudge");
  EXPECT_EQ(app.events[2].name, "vlm-toggle-compact");

  // Greyed information lines cannot be chosen.
  choose("track_title");
  choose("volume_label");
  // The count is still the three from above, so neither greyed line reached the handler.
  EXPECT_EQ(app.events.size(), 3u);
}

TEST_F(GtkMenu, MenuBarOnlyClickHidesTheWindowAndMarksTheEntryOnce) {
  choose("menu_bar_only");
  EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
  EXPECT_TRUE(tray().menu[9].checked);

  choose("menu_bar_only");
  // The recorded calls are not cleared between clicks, so "hide" from the first click is still at
  // the front.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"hide", "show", "set_focus"}));
  EXPECT_FALSE(tray().menu[9].checked);

  choose("hide_dock_icon");
  EXPECT_TRUE(tray().menu[10].checked);
  // The two earlier clicks also applied a policy each, so only the last entry belongs to this
  // click.
  EXPECT_EQ(app.policies.back(), vlm::shell::ActivationPolicy::Accessory);
}

TEST_F(GtkMenu, QuitClickEndsTheProgramWithStatusZero) {
  EXPECT_NO_THROW(choose("quit")) << "nothing unwinds through GTK";
  // The status is an optional: had exit never been called, it would be empty and differ from 0.
  // The comparison therefore proves both the call and its status.
  EXPECT_EQ(app.exit_status, 0);
  EXPECT_TRUE(app.events.empty());
}

// ---- the factory on its own ----

class GtkMenuFactory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk::ensure_gtk_initialised()) << "no display"; }

  // Fills in a request that the factory accepts when the id has an icon file, so that a test can
  // spoil one part and know which part was refused. Chosen entry ids are appended to the fixture's
  // list in click order.
  vlm::shell::TrayIconSpec spec(const std::string& id, vlm::shell::MenuPtr menu) {
    vlm::shell::TrayIconSpec tray;
    tray.id = id;
    tray.tooltip = "tip";
    auto glyph = vlm::menubar::menu_bar_glyph_png();
    tray.icon_png.assign(glyph.begin(), glyph.end());
    tray.menu = std::move(menu);
    tray.on_menu_event = [this](const std::string& entry) { chosen.push_back(entry); };
    return tray;
  }

  std::unique_ptr<vlm::shell::MenuFactory> factory = gtk::make_gtk_menu_factory(VLM_TEST_ICON_DIR);
  std::vector<std::string> chosen;
};

TEST_F(GtkMenuFactory, CheckChangedByCodeDoesNotReportAClick) {
  auto check = *factory->create_check_item("c", "Check", true, false);
  auto menu = *factory->create_menu({check});
  ASSERT_TRUE(factory->create_tray_icon(spec("vlm-menu-bar", menu)));

  // GTK emits its signals for changes made by code as well as by the user, so the factory has to
  // tell them apart. The repeated false covers setting a value that is already in place.
  ASSERT_TRUE(check->set_checked(true));
  ASSERT_TRUE(check->set_checked(false));
  ASSERT_TRUE(check->set_checked(false));
  EXPECT_TRUE(chosen.empty());

  ASSERT_TRUE(gtk::activate_tray_entry(*factory, "vlm-menu-bar", "c"));
  EXPECT_EQ(chosen, std::vector<std::string>{"c"});
  // GTK check items toggle themselves when activated. Here the mark has to stay as code last set
  // it, since the handler decides whether it changes.
  EXPECT_FALSE(*check->is_checked()) << "a click alone does not flip the mark";
}

TEST_F(GtkMenuFactory, RefusesBrokenRequestsWithClearErrors) {
  // Accelerators it cannot show.
  EXPECT_EQ(factory->create_item("a", "A", true, "Hyper+Space").error(),
            "Unsupported accelerator: Hyper+Space");
  EXPECT_EQ(factory->create_item("a", "A", true, "CmdOrCtrl+").error(),
            "Unsupported accelerator: CmdOrCtrl+");
  EXPECT_EQ(factory->create_item("a", "A", true, "CmdOrCtrl+NoSuchKey").error(),
            "Unsupported accelerator: CmdOrCtrl+NoSuchKey");
  // Text GTK would reject.
  EXPECT_EQ(factory->create_item("a", "bad \xff text", true, "").error(),
            "Menu text is not valid UTF-8.");
  auto item = *factory->create_item("a", "A", true, "");
  EXPECT_EQ(item->set_text("bad \xc3").error(), "Menu text is not valid UTF-8.");
  // A refused text must leave the earlier label in place.
  EXPECT_EQ(*item->text(), "A");

  // An entry sits in one menu only.
  auto menu = *factory->create_menu({item});
  EXPECT_EQ(factory->create_menu({item}).error(), "Menu entry a already belongs to a menu.");

  // Icons: undecodable bytes, a missing file, a second item with the same id.
  auto broken = spec("vlm-menu-bar", menu);
  // The bytes begin like a PNG signature but do not continue as one, so decoding has to fail.
  broken.icon_png = {0x89, 'P', 'N', 'G', 1, 2, 3};
  // Only the fixed part of the message is compared; the rest may depend on the decoder.
  EXPECT_NE(factory->create_tray_icon(broken).error().find("Menu bar icon could not be decoded"),
            std::string::npos);
  // The icon bytes are valid here, yet a file is needed too: its name is the item's id plus ".png"
  // in the icon directory.
  EXPECT_EQ(
      factory->create_tray_icon(spec("no-such-icon", menu)).error(),
      std::string("Menu bar icon file is missing: ") + VLM_TEST_ICON_DIR + "/no-such-icon.png");
  // The broken request used this same id and menu. Success now shows that a refused request leaves
  // neither of them taken.
  ASSERT_TRUE(factory->create_tray_icon(spec("vlm-menu-bar", menu)));
  EXPECT_EQ(factory->create_tray_icon(spec("vlm-menu-bar", menu)).error(),
            "Menu bar item vlm-menu-bar already exists.");
}

}  // namespace
