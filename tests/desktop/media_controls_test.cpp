// The media controls without a bus: reports in, what the desktop is shown, and which requests
// reach the page as events or act on the window.
#include "desktop/media_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "commands/command_dispatcher.hpp"
#include "fakes/fake_shell.hpp"

namespace vlm::desktop {
namespace {

using shell::MediaRequest;
using shell::MediaSessionState;
using shell::PlaybackStatus;

// Records every state it is asked to show.
class RecordingSession : public shell::MediaSession {
 public:
  // The session is handed over to the controls, so it writes into a vector the fixture keeps. That
  // vector must outlive the session.
  explicit RecordingSession(std::vector<MediaSessionState>& shown) : shown_(shown) {}
  // Appends instead of replacing, so shown.back() is the current state and the size tells how
  // often the desktop was updated.
  void publish(const MediaSessionState& state) override { shown_.push_back(state); }

 private:
  std::vector<MediaSessionState>& shown_;
};

menubar::MenuBarSnapshot report(std::string artist, std::string title, bool playing,
                                double volume) {
  return {std::move(artist), std::move(title), playing, volume};
}

class MediaControlsTest : public ::testing::Test {
 protected:
  // Attaching publishes the current state at once, so shown already holds one entry when a test
  // body starts. Reports add theirs after it.
  MediaControlsTest() {
    app.add_window("main");
    controls.attach(std::make_unique<RecordingSession>(shown));
  }

  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& event : app.events) names.push_back(event.name);
    return names;
  }

  // Order matters here: controls is built from app and menu_bar and its session writes to shown,
  // so it is declared last and destroyed first.
  fakes::FakeApp app;
  menubar::MenuBarState menu_bar;
  std::vector<MediaSessionState> shown;
  MediaControls controls{app, menu_bar};
};

// The page understands only a toggle, so a request that already matches the state has to be
// dropped: a toggle sent for Play while playing would stop the stream. PlayPause fits both states,
// and Raise and Quit are no playback requests.
TEST(MediaRequests, OnlyTheRequestsThatFitTheStateSendTheToggle) {
  struct Case {
    MediaRequest request;
    bool playing;
    bool toggles;
  };
  const Case cases[] = {
      {MediaRequest::PlayPause, false, true}, {MediaRequest::PlayPause, true, true},
      {MediaRequest::Play, false, true},      {MediaRequest::Play, true, false},
      {MediaRequest::Pause, false, false},    {MediaRequest::Pause, true, true},
      {MediaRequest::Stop, false, false},     {MediaRequest::Stop, true, true},
      {MediaRequest::Raise, false, false},    {MediaRequest::Quit, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sends_playback_toggle(c.request, c.playing), c.toggles)
        << "request " << static_cast<int>(c.request) << ", playing " << c.playing;
  }
}

TEST_F(MediaControlsTest, StartsAsTheMenuDoesBeforeAnyReport) {
  // Stops the test here if nothing was published, since the next lines read shown[0].
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].playback, PlaybackStatus::Stopped);
  EXPECT_EQ(shown[0].metadata.title, "Radio Velmora");
  EXPECT_EQ(shown[0].metadata.artists, std::vector<std::string>{"Live underground radio"});
  EXPECT_EQ(shown[0].volume, 0.72);
  EXPECT_TRUE(shown[0].metadata.art_url.empty());
}

// Requests do not change the remembered state themselves; only a report does. That is why Play has
// to be followed by a report before a second Play is dropped.
TEST_F(MediaControlsTest, PlayAndStopFollowWhatThePageLastReported) {
  controls.request(MediaRequest::Pause);
  controls.request(MediaRequest::Stop);
  EXPECT_TRUE(app.events.empty()) << "nothing plays: Pause and Stop do nothing";

  controls.request(MediaRequest::Play);
  ASSERT_EQ(event_names(), std::vector<std::string>{"vlm-toggle-playback"});
  EXPECT_TRUE(app.events[0].payload.is_null());

  controls.on_menu_bar_report(report("Artist", "Title", true, 0.72));
  EXPECT_EQ(shown.back().playback, PlaybackStatus::Playing);
  controls.request(MediaRequest::Play);
  EXPECT_EQ(app.events.size(), 1u) << "Play while playing must not stop the stream";
  controls.request(MediaRequest::Stop);
  controls.request(MediaRequest::PlayPause);
  // One toggle from Play before the report, then one each from Stop and PlayPause. The ignored
  // Play adds none.
  EXPECT_EQ(event_names(), std::vector<std::string>(3, "vlm-toggle-playback"));
}

TEST_F(MediaControlsTest, VolumeRequestsAreSentClampedAndShownOnlyOnceReported) {
  // Each pair is the requested volume and the one sent to the page, for example 1.4 becomes 1.0
  // and -0.3 becomes 0.0.
  const double cases[][2] = {{0.25, 0.25}, {1.4, 1.0}, {-0.3, 0.0}, {0.0, 0.0}};
  for (const auto& c : cases) {
    app.events.clear();
    controls.request_volume(c[0]);
    ASSERT_EQ(app.events.size(), 1u) << c[0];
    EXPECT_EQ(app.events[0].name, "vlm-volume-set");
    EXPECT_EQ(app.events[0].payload.get<double>(), c[1]) << c[0];
  }
  app.events.clear();
  // Ordering comparisons with NaN are false, so clamping alone would pass it on; it needs a check
  // of its own.
  controls.request_volume(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(app.events.empty()) << "a volume that is not a number is dropped";
  // Four volumes were sent above, yet the state keeps the starting value until the page confirms
  // one in a report.
  EXPECT_EQ(controls.state().volume, 0.72) << "the page has not reported the new volume yet";

  controls.on_menu_bar_report(report("", "", false, 0.25));
  EXPECT_EQ(shown.back().volume, 0.25);
}

TEST_F(MediaControlsTest, ReportsBecomeTrimmedMetadataWithANewTrackIdPerTrack) {
  controls.on_menu_bar_report(report("  Night Shift ", "Low Tide", false, 0.72));
  // A copy, because later reports append to shown and may move its elements.
  const MediaSessionState first = shown.back();
  EXPECT_EQ(first.metadata.title, "Low Tide");
  EXPECT_EQ(first.metadata.artists, std::vector<std::string>{"Night Shift"});
  EXPECT_NE(first.metadata.track_id, shown.front().metadata.track_id);

  // Playing and volume changes keep the track; a new title or artist is a new track.
  controls.on_menu_bar_report(report("Night Shift", "Low Tide", true, 0.5));
  // The first report had spaces around the artist and this one has none, so tracks are compared
  // after trimming.
  EXPECT_EQ(shown.back().metadata.track_id, first.metadata.track_id);
  controls.on_menu_bar_report(report("Night Shift", "High Tide", true, 0.5));
  const std::string second = shown.back().metadata.track_id;
  EXPECT_NE(second, first.metadata.track_id);
  // The title stays the same here, so the artist alone must be enough to make a new track.
  controls.on_menu_bar_report(report("Day Shift", "High Tide", true, 0.5));
  EXPECT_NE(shown.back().metadata.track_id, second);
  EXPECT_EQ(shown.back().metadata.track_id.front(), '/') << "track ids are object paths";

  // Empty texts read as the menu's defaults; the volume is shown within 0..1.
  controls.on_menu_bar_report(report(" ", "", false, 1.7));
  EXPECT_EQ(shown.back().metadata.title, "Radio Velmora");
  EXPECT_EQ(shown.back().metadata.artists, std::vector<std::string>{"Live underground radio"});
  EXPECT_EQ(shown.back().volume, 1.0);
  EXPECT_EQ(shown.back().playback, PlaybackStatus::Stopped);
}

// Compares an old and a new state and expects the names of the differing properties, with an empty
// list when nothing changed.
TEST(MediaProperties, OnlyThePropertiesThatDifferAreAnnounced) {
  const MediaSessionState base = initial_media_state();
  MediaSessionState playing = base;
  playing.playback = PlaybackStatus::Playing;
  MediaSessionState retitled = base;
  retitled.metadata.title = "Other";
  // Starts from the retitled copy, so together with the two assignments below it differs from base
  // in title, playback and volume.
  MediaSessionState everything = retitled;
  everything.playback = PlaybackStatus::Playing;
  everything.volume = 0.1;

  using Names = std::vector<std::string_view>;
  EXPECT_EQ(shell::changed_player_properties(base, base), Names{});
  EXPECT_EQ(shell::changed_player_properties(base, playing), Names{"PlaybackStatus"});
  EXPECT_EQ(shell::changed_player_properties(base, retitled), Names{"Metadata"});
  // The vectors are compared in order, so the order of the names is part of the expectation. The
  // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(shell::changed_player_properties(base, everything),
            (Names{"PlaybackStatus", "Metadata", "Volume"}));
}

TEST_F(MediaControlsTest, RaiseLeavesMenuBarOnlyModeAndShowsTheWindow) {
  **menu_bar.menu_bar_only.lock() = true;
  app.main_window().visible = false;
  // The guard used to set the flag was a temporary and is already released, so the request can
  // take the same lock to clear it.
  controls.request(MediaRequest::Raise);
  EXPECT_TRUE(app.main_window().visible);
  EXPECT_TRUE(app.main_window().focused);
  EXPECT_FALSE(**menu_bar.menu_bar_only.lock());
  // Raise acts on the window directly and sends the page nothing.
  EXPECT_TRUE(app.events.empty());
}

TEST_F(MediaControlsTest, QuitEndsWithStatusZero) {
  // The fake application throws from exit, so a Quit that works never reaches FAIL. FakeExit
  // carries the status and has to be caught by its own type.
  try {
    controls.request(MediaRequest::Quit);
    FAIL() << "Quit returned";
  } catch (const fakes::FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

TEST(MenuBarReports, ReachTheListenerWhetherOrNotTheMenuIsReady) {
  fakes::FakeApp app;
  menubar::MenuBarState menu_bar;  // no tray built: the menu answers "not ready"
  station::HttpRuntime http;
  std::vector<menubar::MenuBarSnapshot> heard;
  // The last member is the report listener. It captures heard by reference, so heard is declared
  // before the dispatcher.
  commands::CommandDispatcher dispatcher{commands::CommandContext{
      app, menu_bar, http, station::StationSettings{},
      [&](const menubar::MenuBarSnapshot& report) { heard.push_back(report); }}};

  std::optional<Result<nlohmann::ordered_json>> reply;
  auto call = [&](nlohmann::json snapshot) {
    // The reply is read right after each call, so this command has to answer before handle
    // returns.
    dispatcher.handle("sync_menu_bar_state", {{"snapshot", snapshot}},
                      [&](Result<nlohmann::ordered_json> result) { reply = std::move(result); });
  };
  call({{"artist", "A"}, {"title", "T"}, {"isPlaying", true}, {"volume", 1}});
  // The command reports an error because no menu exists, yet the listener must have heard the
  // snapshot: the desktop's media controls do not depend on the tray.
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_EQ(reply->error(), "Menu bar is not ready yet.");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].title, "T");
  EXPECT_TRUE(heard[0].is_playing);

  // isPlaying is missing, so the snapshot is refused before it reaches the listener and the count
  // stays at one.
  call({{"artist", "A"}, {"title", "T"}, {"volume", 1}});  // refused by the argument check
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace vlm::desktop
