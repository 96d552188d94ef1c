// The menu bar item as a tray host sees it: registered with a StatusNotifier watcher and its
// menu exported over D-Bus (com.canonical.dbusmenu). Each case runs in its own desktop session
// (tests/session/system-session.sh), with its own bus and watcher.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string_view>

#include "gtk_tray_app.hpp"
#include "menubar/menu_sync.hpp"
#include "menubar/tray.hpp"
#include "pumped_command.hpp"
#include "shell/gtk/testing/gtk_menu_readback.hpp"

namespace {

using namespace std::chrono_literals;
using vlm::menubar::testing::run_pumping_main_loop;
namespace gtk = vlm::shell::gtk;

struct ExportedEntry {
  int id = 0;
  std::string line;  // label|flags, e.g. "Play|shortcut=Control+space"
};

// Flattens a GetLayout reply into one line per entry, depth first. Labels of this menu hold
// no quotes or braces, so the GVariant text can be read with patterns.
std::vector<ExportedEntry> exported_entries(const std::string& layout) {
  std::vector<ExportedEntry> entries;
  static const std::regex entry_pattern(R"(<\((\d+), \{([^}]*)\})");
  static const std::regex label_pattern(R"('label': <'([^']*)'>)");
  static const std::regex toggle_pattern(R"('toggle-state': <(\d)>)");
  static const std::regex shortcut_pattern(R"('shortcut': <\[\['([^']*)', '([^']*)'\]\]>)");
  for (auto it = std::sregex_iterator(layout.begin(), layout.end(), entry_pattern);
       it != std::sregex_iterator(); ++it) {
    const std::string props = (*it)[2];
    std::smatch m;
    std::string line;
    if (props.find("'type': <'separator'>") != std::string::npos) {
      line = "---";
    } else {
      line = std::regex_search(props, m, label_pattern) ? m[1].str() : "?";
      if (props.find("'enabled': <false>") != std::string::npos) line += "|disabled";
      if (std::regex_search(props, m, toggle_pattern)) line += m[1] == "1" ? "|[x]" : "|[ ]";
      if (std::regex_search(props, m, shortcut_pattern))
        line += "|" + m[1].str() + "+" + m[2].str();
      if (props.find("'children-display': <'submenu'>") != std::string::npos) line += "|submenu";
    }
    entries.push_back({std::stoi((*it)[1]), line});
  }
  return entries;
}

std::vector<std::string> lines(const std::vector<ExportedEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.line);
  return out;
}

// GTK and GLib criticals (stale widgets, bad casts) end the run instead of scrolling past,
// with one exception: the tray indicator's own race between its bus connection and the tray
// host's name (see the menu factory), which the factory mends by making the item again.
void end_run_on_criticals(const gchar* domain, GLogLevelFlags level, const gchar* message,
                          gpointer) {
  g_log_default_handler(domain, level, message, nullptr);
  const bool indicator_race =
      message != nullptr && g_strcmp0(domain, "GLib-GIO") == 0 &&
      std::string_view(message).find("G_IS_DBUS_CONNECTION (connection)") != std::string_view::npos;
  if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) != 0 && !indicator_race) std::abort();
}

class TrayOverDbus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_log_set_default_handler(end_run_on_criticals, nullptr);
    ASSERT_TRUE(gtk::ensure_gtk_initialised()) << "no display";
  }

  void SetUp() override {
    ASSERT_TRUE(vlm::menubar::build_tray(app, state));
    wait_until_registered();
  }

  // Registration with the watcher is asynchronous; waits for it (bounded).
  void wait_until_registered() {
    service.clear();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (service.empty() && std::chrono::steady_clock::now() < deadline) {
      auto registered =
          gdbus_call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                     "org.freedesktop.DBus.Properties.Get",
                     {"org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"});
      std::smatch m;
      if (std::regex_search(registered, m, std::regex("'(:[0-9.]+)"))) service = m[1];
      if (service.empty()) gtk::iterate_main_loop_until([] { return false; }, 20ms);
    }
    ASSERT_FALSE(service.empty()) << "the item never registered with the watcher";
  }

  std::string gdbus_call(const std::string& dest, const std::string& path,
                         const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"gdbus",         "call", "--session", "--dest", dest,
                                  "--object-path", path,   "--method",  method,   "--"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_pumping_main_loop(argv).out;
  }
  std::string item_property(const std::string& name) {
    return gdbus_call(service, kItemPath, "org.freedesktop.DBus.Properties.Get",
                      {"org.kde.StatusNotifierItem", name});
  }
  std::vector<ExportedEntry> layout() {
    return exported_entries(
        gdbus_call(service, kMenuPath, "com.canonical.dbusmenu.GetLayout", {"0", "-1", "[]"}));
  }
  // Changes reach the exported menu from the main loop a little later: reads it until `wanted`
  // holds (bounded) and returns what was last read.
  std::vector<std::string> exported_lines_when(
      const std::function<bool(const std::vector<std::string>&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::vector<std::string> seen = lines(layout());
    while (!wanted(seen) && std::chrono::steady_clock::now() < deadline) {
      gtk::iterate_main_loop_until([] { return false; }, 20ms);
      seen = lines(layout());
    }
    return seen;
  }
  void click(const std::string& label) {
    for (const auto& entry : layout()) {
      if (entry.line.rfind(label, 0) == 0) {
        gdbus_call(service, kMenuPath, "com.canonical.dbusmenu.Event",
                   {std::to_string(entry.id), "clicked", "<int32 0>", "0"});
        return;
      }
    }
    ADD_FAILURE() << "no exported entry " << label;
  }

  static constexpr const char* kItemPath = "/org/ayatana/NotificationItem/vlm_menu_bar";
  static constexpr const char* kMenuPath = "/org/ayatana/NotificationItem/vlm_menu_bar/Menu";

  vlm::menubar::testing::GtkTrayApp app{VLM_TEST_ICON_DIR};
  vlm::fakes::FakeWindow& window = app.add_window("main");
  vlm::menubar::MenuBarState state;
  std::string service;
};

TEST_F(TrayOverDbus, ItemRegistersWithIdTitleIconAndMenu) {
  EXPECT_TRUE(gtk::tray_items_reachable(*app.gtk_menus));
  EXPECT_EQ(item_property("Id"), "(<'vlm-menu-bar'>,)\n");
  EXPECT_EQ(item_property("Title"), "(<'Radio Velmora'>,)\n");
  EXPECT_EQ(item_property("Status"), "(<'Active'>,)\n");
  EXPECT_EQ(item_property("IconName"), "(<'vlm-menu-bar'>,)\n");
  EXPECT_EQ(item_property("IconThemePath"), std::string("(<'") + VLM_TEST_ICON_DIR + "'>,)\n");
  EXPECT_EQ(item_property("Menu"), std::string("(<objectpath '") + kMenuPath + "'>,)\n");
}

TEST_F(TrayOverDbus, ExportedMenuHasTheEntriesInOrderWithStatesAndShortcuts) {
  EXPECT_EQ(lines(layout()), (std::vector<std::string>{
                                 "Now Playing: Radio Velmora|disabled",
                                 "Live underground radio|disabled",
                                 "---",
                                 "Open Player",
                                 "Mini Mode",
                                 "Play|Control+space",
                                 "---",
                                 "Volume|submenu",
                                 "Volume 72%|disabled",
                                 "Volume Down",
                                 "Volume Up",
                                 "Mute|[ ]",
                                 "25%|[ ]",
                                 "50%|[ ]",
                                 "75%|[x]",
                                 "100%|[ ]",
                                 "---",
                                 "Menu Bar Only Mode|[ ]",
                                 "Hide Dock Icon|[ ]",
                                 "---",
                                 "Quit|Control+q",
                             }));
}

TEST_F(TrayOverDbus, ReportsReachTheExportedMenu) {
  ASSERT_TRUE(vlm::menubar::sync_menu_bar_state(state, {"Ada Lune", "Night Drive", true, 0.125}));
  const std::vector<std::pair<std::size_t, std::string>> expected{
      {0, "Now Playing: Night Drive|disabled"},
      {1, "Ada Lune|disabled"},
      {5, "Stop|Control+space"},
      {8, "Volume 13%|disabled"},
      {12, "25%|[x]"},
      {14, "75%|[ ]"}};
  auto exported = exported_lines_when([&](const std::vector<std::string>& seen) {
    if (seen.size() != 21u) return false;
    for (const auto& [index, line] : expected) {
      if (seen[index] != line) return false;
    }
    return true;
  });
  ASSERT_EQ(exported.size(), 21u);
  for (const auto& [index, line] : expected) EXPECT_EQ(exported[index], line) << index;
}

TEST_F(TrayOverDbus, ClicksFromTheTrayHostRunTheMenuActions) {
  click("Play");
  EXPECT_TRUE(gtk::iterate_main_loop_until([&] { return !app.events.empty(); }, 5s));
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].name, "vlm-toggle-playback");

  click("Menu Bar Only Mode");
  EXPECT_TRUE(gtk::iterate_main_loop_until([&] { return !window.calls.empty(); }, 5s));
  EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
  auto marked = exported_lines_when([](const std::vector<std::string>& seen) {
    return seen.size() > 17 && seen[17] == "Menu Bar Only Mode|[x]";
  });
  ASSERT_GT(marked.size(), 17u);
  EXPECT_EQ(marked[17], "Menu Bar Only Mode|[x]");

  // A preset click sends its value; the marks wait for the page's report.
  click("25%");
  EXPECT_TRUE(gtk::iterate_main_loop_until([&] { return app.events.size() == 2; }, 5s));
  EXPECT_EQ(app.events.back().payload, 0.25);
  auto exported = lines(layout());
  EXPECT_EQ(exported[12], "25%|[ ]");
  EXPECT_EQ(exported[14], "75%|[x]");
}

TEST_F(TrayOverDbus, AnItemMadeAgainServesTheSameMenu) {
  // What the factory does when an indicator never reached the tray host.
  const auto before = lines(layout());
  ASSERT_TRUE(gtk::renew_tray_indicator_for_test(*app.gtk_menus, "vlm-menu-bar"));
  wait_until_registered();
  EXPECT_EQ(lines(layout()), before);
  EXPECT_EQ(item_property("Title"), "(<'Radio Velmora'>,)\n");

  click("Play");
  EXPECT_TRUE(gtk::iterate_main_loop_until([&] { return !app.events.empty(); }, 5s));
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].name, "vlm-toggle-playback");
  EXPECT_FALSE(gtk::renew_tray_indicator_for_test(*app.gtk_menus, "no_such_item"));
}

TEST_F(TrayOverDbus, ShellFactoryMayGoBeforeTheProgramsHandles) {
  // At exit the shell's factory can be destroyed while MenuBarState still holds entries with
  // accelerators; with G_DEBUG=fatal-criticals a stale accelerator closure aborts the run.
  app.gtk_menus.reset();
  auto items = state.items.lock();
  ASSERT_TRUE(items && **items);
  **items = std::nullopt;
}

}  // namespace
