#pragma once
// The station's now-playing document mapped into the two tracks the page shows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "station/station_settings.hpp"

namespace vlm::station {

struct Track {
  std::string id;
  std::string artist;  // never empty
  std::string title;   // never empty
  std::optional<std::string> art_url;
  std::optional<std::uint64_t> duration;
  std::optional<std::uint64_t> elapsed;

  bool operator==(const Track&) const = default;
};

struct NowPlayingState {
  Track track;
  Track next_track;
};

Track fallback_track();
Track fallback_next_track();

// Artwork addresses on the station's private network move to its public origin: first the
// LAN origin with ":10443" (so that port does not survive), then the LAN origin alone.
std::string rewrite_artwork_url(std::string_view url, const StationSettings& settings);

// One song block of the document ("now_playing" or "playing_next"); null when the document
// has no such member. Nothing when the block cannot be shown.
std::optional<Track> map_song_block(const nlohmann::json* block, const StationSettings& settings);

// Any JSON value: blocks that cannot be mapped become the fallback tracks.
NowPlayingState now_playing_state_from_document(const nlohmann::json& document,
                                                const StationSettings& settings);

// The body of a good response; an error describes why it is not JSON.
Result<NowPlayingState> now_playing_state_from_body(std::string_view body,
                                                    const StationSettings& settings);

// The six keys in order, null for what is absent; "track" then "nextTrack".
nlohmann::ordered_json track_to_json(const Track& track);
nlohmann::ordered_json now_playing_state_to_json(const NowPlayingState& state);

}  // namespace vlm::station
