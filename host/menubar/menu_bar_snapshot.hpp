#pragma once
// The page's report to the menu bar and the mapping from it to what the menu shows.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace vlm::menubar {

struct MenuBarSnapshot {
  std::string artist;
  std::string title;
  bool is_playing = false;
  double volume = 0.0;  // 0..1; integers are read as real numbers
};

// All four members are required; other members are ignored. The error names the first
// missing or mistyped member in record order, e.g. "missing field `isPlaying`".
Result<MenuBarSnapshot> menu_bar_snapshot_from_json(const nlohmann::json& value);

// The labels and preset a snapshot turns into.
struct MenuBarLabels {
  std::string title_line;   // "Now Playing: " + shortened title
  std::string artist_line;  // shortened artist
  std::string play_stop;    // "Stop" or "Play"
  std::string volume_line;  // "Volume 72%"
  int volume_percent = 0;
  std::uint8_t nearest_preset = 0;
};

// Volume clamped to 0..1, times 100, rounded with halves away from zero.
int volume_percent(double volume);
// The first of 0, 25, 50, 75, 100 with the smallest distance to the percent.
std::uint8_t nearest_volume_preset(int percent);
MenuBarLabels menu_bar_labels(const MenuBarSnapshot& snapshot);

}  // namespace vlm::menubar
