/*
 * Maps a now-playing JSON document to two displayable tracks and writes those tracks out as JSON
 * for the page. Body text is parsed first, then the current and the next block are mapped
 * separately, and a block that yields no track leaves its built-in fallback in place. A body that
 * fails to parse is reported as an error, while a block without a usable title just counts as
 * absent. Artwork links have their origin rewritten on the way, which is why the settings are
 * passed down through the mapping calls.
 */
#include "station/now_playing.hpp"

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"
#include "net/json_reading.hpp"

namespace vlm::station {

namespace {

constexpr std::string_view station_name = "Radio Velmora";
constexpr std::string_view lan_port_suffix = ":10443";

// A member counts only as a non-empty JSON string.
std::optional<std::string> string_value(const nlohmann::json& object, const char* key) {
  const nlohmann::json* found = json_fields::find(object, key);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  const auto& text = found->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return text;
}

// Only numbers written as non-negative integers; fractions, negatives and numeric strings
// are not durations.
std::optional<std::uint64_t> whole_number_value(const nlohmann::json& object, const char* key) {
  const nlohmann::json* found = json_fields::find(object, key);
  // The JSON library keeps non-negative integer literals in their own unsigned type, so 180 passes
  // while 180.0, -5 and "180" give nothing.
  if (found == nullptr || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_host_character(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

// Replaces each occurrence of `from` that is not merely the start of a longer port or host
// name ("https://10.0.0.5" must not match inside "https://10.0.0.50").
std::string replace_origin(std::string_view text, std::string_view from, std::string_view to,
                           bool (*continues_name)(char)) {
  // `from` must not be empty: an empty match would not move `at` forward and the outer loop would
  // not end. The caller ensures this by returning early when there is no LAN origin.
  std::string result;
  std::size_t at = 0;
  while (true) {
    std::size_t found = text.find(from, at);
    while (found != std::string_view::npos) {
      std::size_t after = found + from.size();
      if (after >= text.size() || !continues_name(text[after])) break;
      // A rejected match moves the search on by one byte and leaves `at` alone, so the passed-over
      // text is still copied with the next piece.
      found = text.find(from, found + 1);
    }
    if (found == std::string_view::npos) break;
    result.append(text.substr(at, found - at));
    result.append(to);
    // Resumes behind the matched source text, so the inserted `to` is not searched again even if
    // it contains `from`.
    at = found + from.size();
  }
  result.append(text.substr(at));
  return result;
}

}  // namespace

Track fallback_track() {
  return Track{"vlm-live", std::string(station_name), "Velmora Live", {}, {}, {}};
}

Track fallback_next_track() {
  return Track{"vlm-next", "VLM", "Underground selection", {}, {}, {}};
}

std::string rewrite_artwork_url(std::string_view url, const StationSettings& settings) {
  const std::string& lan = settings.station_lan_origin;
  if (lan.empty()) return std::string(url);
  // The longer form has to go first. The LAN origin followed by ":10443/a.png" becomes the station
  // origin followed by "/a.png"; in the opposite order the bare origin would match, since ':' is
  // not a host character, and ":10443" would be left behind the public origin.
  std::string with_port = lan + std::string(lan_port_suffix);
  std::string moved = replace_origin(url, with_port, settings.station_origin, is_digit);
  return replace_origin(moved, lan, settings.station_origin, is_host_character);
}

std::optional<Track> map_song_block(const nlohmann::json* block, const StationSettings& settings) {
  if (block == nullptr || !block->is_object()) return std::nullopt;
  const nlohmann::json* song = json_fields::find(*block, "song");
  if (song == nullptr) return std::nullopt;

  Track track;
  track.artist = string_value(*song, "artist").value_or(std::string(station_name));
  auto title = string_value(*song, "title");
  // "text" stands in for a missing or empty "title"; with neither, the whole block is dropped,
  // which keeps titles non-empty.
  if (!title) title = string_value(*song, "text");
  if (!title) return std::nullopt;
  track.title = std::move(*title);
  // Without an id, one is derived from the values already settled above: no artist and the title
  // "Dawn" give "Radio Velmora-Dawn".
  track.id = string_value(*song, "id").value_or(track.artist + "-" + track.title);
  if (auto art = string_value(*song, "art")) track.art_url = rewrite_artwork_url(*art, settings);
  // The timings sit on the block itself, beside "song", not inside it.
  track.duration = whole_number_value(*block, "duration");
  track.elapsed = whole_number_value(*block, "elapsed");
  return track;
}

NowPlayingState now_playing_state_from_document(const nlohmann::json& document,
                                                const StationSettings& settings) {
  NowPlayingState state{fallback_track(), fallback_next_track()};
  if (auto track = map_song_block(json_fields::find(document, "now_playing"), settings))
    state.track = *track;
  if (auto next = map_song_block(json_fields::find(document, "playing_next"), settings))
    state.next_track = *next;
  return state;
}

Result<NowPlayingState> now_playing_state_from_body(std::string_view body,
                                                    const StationSettings& settings) {
  auto document = net::parse_json_document(body);
  if (!document) return make_error(document.error());
  return now_playing_state_from_document(*document, settings);
}

nlohmann::ordered_json track_to_json(const Track& track) {
  // The return type is spelled out because the two branches return different types, a null and the
  // held value.
  auto optional = [](const auto& value) -> nlohmann::ordered_json {
    if (!value) return nullptr;
    return *value;
  };
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = track.id;
  json["artist"] = track.artist;
  json["title"] = track.title;
  json["artUrl"] = optional(track.art_url);
  json["duration"] = optional(track.duration);
  json["elapsed"] = optional(track.elapsed);
  return json;
}

nlohmann::ordered_json now_playing_state_to_json(const NowPlayingState& state) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["track"] = track_to_json(state.track);
  json["nextTrack"] = track_to_json(state.next_track);
  return json;
}

}  // namespace vlm::station
