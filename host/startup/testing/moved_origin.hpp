// Moves every address of the build's station origin (station, website, feeds, support links,
// the page's own compiled-in addresses) to another origin, for a test's own demo station.
#pragma once
#include <string>
#include <string_view>

#include "startup/launch_settings.hpp"

namespace vlm::startup {

// Every occurrence of `from` in `text` replaced by `to`.
std::string replace_origin(std::string text, std::string_view from, std::string_view to);

void move_station_origin(LaunchSettings& launch, const std::string& from, const std::string& to);

}  // namespace vlm::startup
