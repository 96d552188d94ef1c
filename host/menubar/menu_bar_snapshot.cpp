/*
 * Turns the page's JSON report into a snapshot, and a snapshot into the menu's labels. The
 * snapshot keeps texts and volume as reported; trimming, default names, shortening and clamping
 * happen only when labels are made. The volume line and the nearest preset both come from the same
 * rounded percentage, so they agree.
 */
#include "menubar/menu_bar_snapshot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"
#include "menubar/compact_label.hpp"

namespace vlm::menubar {
namespace {

constexpr std::size_t kTitleLimit = 42;
constexpr std::size_t kArtistLimit = 44;
constexpr std::array<std::uint8_t, 5> kPresets{0, 25, 50, 75, 100};

std::string or_default(std::string_view reported, std::string_view fallback) {
  std::string trimmed = trim_unicode_space(reported);
  // Needed before compact_label, which would turn a blank title into an empty label.
  return trimmed.empty() ? std::string(fallback) : trimmed;
}

}  // namespace

Result<MenuBarSnapshot> menu_bar_snapshot_from_json(const nlohmann::json& value) {
  // Without this test a non-object would be reported as a missing `artist`, because find answers
  // nullptr for it.
  if (!value.is_object()) return Error{"invalid type: expected a snapshot object"};
  MenuBarSnapshot snapshot;

  auto artist = json_fields::read_string(value, "artist");
  if (!artist) return Error{artist.error()};
  auto title = json_fields::read_string(value, "title");
  if (!title) return Error{title.error()};
  auto playing = json_fields::read_bool(value, "isPlaying");
  if (!playing) return Error{playing.error()};
  auto volume = json_fields::read_number(value, "volume");
  if (!volume) return Error{volume.error()};

  snapshot.artist = std::move(*artist);
  snapshot.title = std::move(*title);
  snapshot.is_playing = *playing;
  snapshot.volume = *volume;
  return snapshot;
}

int volume_percent(double volume) {
  // NaN cannot come from JSON, but a NaN must not reach the integer conversion either.
  const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
  // Rounding matters because the cast drops the fraction: 0.126 gives 13, not 12.
  return static_cast<int>(std::round(clamped * 100.0));
}

// For example, 62 is 12 away from 50 and 13 from 75, so it gives 50, while 63 gives 75.
std::uint8_t nearest_volume_preset(int percent) {
  std::uint8_t nearest = kPresets.front();
  for (std::uint8_t preset : kPresets) {
    // A later preset wins only when strictly nearer: ties go to the lower one.
    if (std::abs(percent - preset) < std::abs(percent - nearest)) nearest = preset;
  }
  return nearest;
}

MenuBarLabels menu_bar_labels(const MenuBarSnapshot& snapshot) {
  MenuBarLabels labels;
  // The limit covers the title without the prefix. A longer title keeps 41 characters plus three
  // full stops, 44 in all.
  labels.title_line =
      "Now Playing: " + compact_label(or_default(snapshot.title, "Radio Velmora"), kTitleLimit);
  labels.artist_line =
      compact_label(or_default(snapshot.artist, "Live underground radio"), kArtistLimit);
  labels.play_stop = snapshot.is_playing ? "Stop" : "Play";
  labels.volume_percent = volume_percent(snapshot.volume);
  labels.volume_line = "Volume " + std::to_string(labels.volume_percent) + "%";
  labels.nearest_preset = nearest_volume_preset(labels.volume_percent);
  return labels;
}

}  // namespace vlm::menubar
