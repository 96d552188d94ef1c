#pragma once
// The player as the desktop's media controls see it (MPRIS on Linux): what they show, and the
// requests they may send. The platform backend publishes it; the host fills it in and acts on
// the requests. Plain C++: no platform type appears here.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vlm::shell {

enum class PlaybackStatus { Playing, Paused, Stopped };

struct MediaMetadata {
  std::string track_id;  // an object path naming the current track
  std::string title;
  std::vector<std::string> artists;
  std::string art_url;  // empty when not known; then left out
  bool operator==(const MediaMetadata&) const = default;
};

struct MediaSessionState {
  PlaybackStatus playback = PlaybackStatus::Stopped;
  MediaMetadata metadata;
  double volume = 0.0;  // 0..1
  bool operator==(const MediaSessionState&) const = default;
};

enum class MediaRequest { Raise, Quit, PlayPause, Play, Pause, Stop };

// Receives the desktop's requests on the main thread.
class MediaSessionDelegate {
 public:
  virtual ~MediaSessionDelegate() = default;
  virtual void request(MediaRequest request) = 0;
  virtual void request_volume(double volume) = 0;
};

struct MediaSessionIdentity {
  std::string bus_suffix;     // the session is reachable as org.mpris.MediaPlayer2.<suffix>
  std::string identity;       // the player's name as the desktop shows it
  std::string desktop_entry;  // the launcher's file name without ".desktop"
};

class MediaSession {
 public:
  virtual ~MediaSession() = default;
  // Shows `state`; the desktop is told about each property that differs from the last one.
  virtual void publish(const MediaSessionState& state) = 0;
};

// The names of the player properties whose values differ between two states, in the order
// PlaybackStatus, Metadata, Volume.
std::vector<std::string_view> changed_player_properties(const MediaSessionState& before,
                                                        const MediaSessionState& after);

// "Playing", "Paused" or "Stopped".
std::string_view playback_status_name(PlaybackStatus status);

// Publishes the player on the session bus, starting from `initial`; null when there is no
// session bus. `delegate` must outlive the session.
std::unique_ptr<MediaSession> publish_media_session(const MediaSessionIdentity& identity,
                                                    const MediaSessionState& initial,
                                                    MediaSessionDelegate& delegate);

}  // namespace vlm::shell
