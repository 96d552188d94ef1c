/*
 * Derives the current and next track from the clock and returns them as a JSON document. Time
 * since the system clock's epoch is cut into slots of one track length; the slot number picks the
 * track and the rest is the position in it. The track list comes from the caller, with demo_tracks
 * supplying the fixed one, and no state is kept between calls.
 */
#include "now_playing.hpp"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace vlm::demo {

// The artwork addresses differ in form: `lan` with port 10443, `lan` without a port, this
// station's own origin, and none. `lan` must therefore carry neither a port nor a trailing slash.
std::vector<DemoTrack> demo_tracks(const std::string& lan, const std::string& own) {
  return {
      {"vlm-demo-1", "Mara Kestrel", "Harbour Lights", lan + ":10443/art/1.png"},
      {"vlm-demo-2", "Oddvar Lunde", "Velvet Tram", lan + "/art/2.png"},
      {"vlm-demo-3", "Élodie Marchetti", "Café Ñandú — Été à Zürich", lan + ":10443/art/3.png"},
      {"vlm-demo-4", "Kaito Mizuno", "夜明けのリズム (Dawn Rhythm)", lan + "/art/4.png"},
      {"vlm-demo-5", "The Night Ferry Ensemble",
       "A Very Long Title For A Slow Deep House Journey Across The Harbour At Dawn",
       own + "/art/5.png"},
      {"vlm-demo-6", "Saskia van der Berghe and the Amsterdam Underground Collective",
       "Canal Echoes", lan + ":10443/art/6.png"},
      {"vlm-demo-7", "Lumen Drift", "Low Tide", ""},
      {"vlm-demo-8", "Rosa Ilves", "Afterglow Dub", lan + "/art/8.png"},
  };
}

namespace {

// The sh_id of 0 is a placeholder that now_playing_document overwrites with the slot number.
nlohmann::json song_block(const DemoTrack& track, std::int64_t duration, std::int64_t elapsed) {
  return {
      {"sh_id", 0},
      {"played_at", 0},
      {"duration", duration},
      {"elapsed", elapsed},
      {"remaining", duration - elapsed},
      {"song",
       {{"id", track.id},
        {"text", track.artist + " - " + track.title},
        {"artist", track.artist},
        {"title", track.title},
        {"album", ""},
        {"art", track.art}}},
  };
}

}  // namespace

// With 30 s tracks and eight entries, 100 s after the epoch is slot 3: the fourth track plays with
// 10 s elapsed and 20 s remaining, and the fifth is next. `tracks` must not be empty and
// `track_seconds` must be above zero, since both serve as divisors.
nlohmann::json now_playing_document(const std::vector<DemoTrack>& tracks,
                                    std::chrono::system_clock::time_point now,
                                    double track_seconds) {
  const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
  // Floor rather than truncation keeps the position positive before the epoch: at -1 s with 30 s
  // tracks the slot is -1 and 29 s have elapsed.
  const auto slot = static_cast<std::int64_t>(std::floor(seconds / track_seconds));
  const auto count = static_cast<std::int64_t>(tracks.size());
  const auto duration = static_cast<std::int64_t>(std::lround(track_seconds));
  const auto elapsed =
      static_cast<std::int64_t>(seconds - static_cast<double>(slot) * track_seconds);
  // Floored modulo: a clock set before the epoch still picks a track.
  auto track_at = [&](std::int64_t n) -> const DemoTrack& {
    // For slot -1 of eight tracks, the remainder is -1, adding 8 gives 7, and the last track is
    // chosen.
    return tracks[static_cast<std::size_t>(((n % count) + count) % count)];
  };
  const DemoTrack& current = track_at(slot);
  const DemoTrack& next = track_at(slot + 1);

  nlohmann::json document = {
      {"station",
       {{"id", 1}, {"name", "Radio Velmora"}, {"shortcode", "radio_velmora"}, {"is_public", true}}},
      {"listeners", {{"total", 12}, {"unique", 9}, {"current", 12}}},
      {"live", {{"is_live", false}, {"streamer_name", ""}}},
      {"now_playing", song_block(current, duration, elapsed)},
      {"playing_next", song_block(next, duration, 0)},
      {"is_online", true},
  };
  // The slot number serves as the play's identifier, so it changes even when the same track
  // returns, and the next track keeps its number once it becomes current.
  document["now_playing"]["sh_id"] = slot;
  document["playing_next"]["sh_id"] = slot + 1;
  return document;
}

}  // namespace vlm::demo
