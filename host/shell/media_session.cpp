// Platform-neutral helpers of the media session: property names and change detection.
#include "shell/media_session.hpp"

namespace vlm::shell {

// Volume is compared exactly, so the smallest change counts. Going from Playing at 0.5 to Paused
// at 0.6 with the same metadata gives PlaybackStatus, Volume.
std::vector<std::string_view> changed_player_properties(const MediaSessionState& before,
                                                        const MediaSessionState& after) {
  std::vector<std::string_view> changed;
  if (before.playback != after.playback) changed.push_back("PlaybackStatus");
  if (before.metadata != after.metadata) changed.push_back("Metadata");
  if (before.volume != after.volume) changed.push_back("Volume");
  return changed;
}

std::string_view playback_status_name(PlaybackStatus status) {
  switch (status) {
    case PlaybackStatus::Playing:
      return "Playing";
    case PlaybackStatus::Paused:
      return "Paused";
    // Shares the final return, which also covers a value outside the enumeration.
    case PlaybackStatus::Stopped:
      break;
  }
  return "Stopped";
}

}  // namespace vlm::shell
