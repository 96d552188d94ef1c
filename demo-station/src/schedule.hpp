#pragma once
// The schedule document: six programmes around the current hour, with the quirks of the real
// feed (names with a "Playlist: " prefix or the red circle emoji, a missing title, ids that are
// missing or not numbers).
#include <chrono>

#include <nlohmann/json_fwd.hpp>

namespace vlm::demo {

nlohmann::json schedule_document(std::chrono::system_clock::time_point now);

// ISO 8601 with the fixed offset +01:00, e.g. "2026-12-15T09:00:00+01:00".
std::string iso8601_plus_one_hour(std::chrono::system_clock::time_point when);

}  // namespace vlm::demo
