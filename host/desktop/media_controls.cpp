/*
 * Keeps the state that the desktop's media controls show and turns their requests into page events
 * and window actions. A report and the previous state together make the next state, which is
 * published if a session is attached. Requests leave state_ alone: a toggle or a volume goes to
 * the page as an event, and the controls change when the page reports back.
 */
#include "desktop/media_controls.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "menubar/compact_label.hpp"
#include "menubar/menu_bar_modes.hpp"

namespace vlm::desktop {
namespace {

constexpr double kStartingVolume = 0.72;
constexpr const char* kDefaultTitle = "Radio Velmora";
constexpr const char* kDefaultArtist = "Live underground radio";
constexpr const char* kTrackPathPrefix = "/radiovelmora/track/";

// Text of nothing but white space also falls back; other text comes back trimmed.
std::string or_default(const std::string& reported, const char* fallback) {
  std::string trimmed = menubar::trim_unicode_space(reported);
  return trimmed.empty() ? std::string(fallback) : trimmed;
}

std::string track_path(unsigned long number) { return kTrackPathPrefix + std::to_string(number); }

// The number at the end of a track id made by track_path; 0 for anything else.
unsigned long track_number(const std::string& track_id) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (track_id.rfind(kTrackPathPrefix, 0) != 0) return 0;
  try {
    // stoul throws when there are no digits or the number is too large; the resulting 0 makes the
    // next track number 1.
    return std::stoul(track_id.substr(std::string(kTrackPathPrefix).size()));
  } catch (...) {
    return 0;
  }
}

}  // namespace

shell::MediaSessionState initial_media_state() {
  shell::MediaSessionState state;
  state.playback = shell::PlaybackStatus::Stopped;
  state.metadata.track_id = track_path(1);
  state.metadata.title = kDefaultTitle;
  state.metadata.artists = {kDefaultArtist};
  state.volume = kStartingVolume;
  return state;
}

shell::MediaSessionState media_state_from_report(const menubar::MenuBarSnapshot& report,
                                                 const shell::MediaSessionState& previous) {
  shell::MediaSessionState state;
  state.playback =
      report.is_playing ? shell::PlaybackStatus::Playing : shell::PlaybackStatus::Stopped;
  state.metadata.title = or_default(report.title, kDefaultTitle);
  state.metadata.artists = {or_default(report.artist, kDefaultArtist)};
  // Compared after trimming and defaults, so added outer spaces do not make a new track. A changed
  // title moves an id ending in 1 to 2, and going back to the first title then gives 3.
  const bool same_track = state.metadata.title == previous.metadata.title &&
                          state.metadata.artists == previous.metadata.artists;
  state.metadata.track_id = same_track ? previous.metadata.track_id
                                       : track_path(track_number(previous.metadata.track_id) + 1);
  // As the menu reads it: a volume outside 0..1 is shown at the nearest end.
  state.volume = std::isnan(report.volume) ? previous.volume : std::clamp(report.volume, 0.0, 1.0);
  return state;
}

// The page event only flips playback, so it may be sent only when the flip leads where the request
// points: Play during playback would stop the sound.
bool sends_playback_toggle(shell::MediaRequest request, bool playing) {
  switch (request) {
    case shell::MediaRequest::PlayPause:
      return true;
    case shell::MediaRequest::Play:
      return !playing;
    case shell::MediaRequest::Pause:
    case shell::MediaRequest::Stop:
      return playing;
    case shell::MediaRequest::Raise:
    case shell::MediaRequest::Quit:
      break;
  }
  return false;
}

MediaControls::MediaControls(shell::App& app, menubar::MenuBarState& menu_bar)
    : app_(app), menu_bar_(menu_bar), state_(initial_media_state()) {}

void MediaControls::attach(std::unique_ptr<shell::MediaSession> session) {
  session_ = std::move(session);
  // Reports may have come in before there was a session, so the current state is published at
  // once.
  if (session_) session_->publish(state_);
}

void MediaControls::on_menu_bar_report(const menubar::MenuBarSnapshot& report) {
  state_ = media_state_from_report(report, state_);
  if (session_) session_->publish(state_);
}

void MediaControls::request(shell::MediaRequest request) {
  if (request == shell::MediaRequest::Raise) {
    menubar::open_player(app_, menu_bar_);
  } else if (request == shell::MediaRequest::Quit) {
    app_.exit(0);
  } else if (sends_playback_toggle(request, state_.playback == shell::PlaybackStatus::Playing)) {
    (void)app_.emit("vlm-toggle-playback", nullptr);
  }
}

void MediaControls::request_volume(double volume) {
  // std::clamp would hand a NaN through unchanged, since its comparisons are all false.
  if (std::isnan(volume)) return;
  (void)app_.emit("vlm-volume-set", std::clamp(volume, 0.0, 1.0));
}

}  // namespace vlm::desktop
