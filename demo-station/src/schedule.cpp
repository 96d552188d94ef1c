/*
 * Builds a fixed set of programmes whose times move with the given instant. Each entry gets its
 * times and is_now flag from one helper, then its own id and title, so the odd fields stand out in
 * the code.
 */
#include "schedule.hpp"

#include <ctime>

#include <nlohmann/json.hpp>

namespace vlm::demo {

std::string iso8601_plus_one_hour(std::chrono::system_clock::time_point when) {
  // The instant is moved an hour and then formatted as UTC, so 08:00 UTC becomes 09:00:00+01:00,
  // independent of the machine's time zone.
  const std::time_t shifted = std::chrono::system_clock::to_time_t(when + std::chrono::hours(1));
  std::tm parts{};
  gmtime_r(&shifted, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+01:00", &parts);
  return text;
}

nlohmann::json schedule_document(std::chrono::system_clock::time_point now) {
  using std::chrono::hours;
  const auto hour = std::chrono::floor<hours>(now);
  auto entry = [&](int from, int to) {
    const auto start = hour + hours(from);
    const auto end = hour + hours(to);
    // The start counts and the end does not: at exactly 10:00 the entry ending then is over and
    // only the one starting then is current.
    return nlohmann::json{{"start", iso8601_plus_one_hour(start)},
                          {"end", iso8601_plus_one_hour(end)},
                          {"is_now", start <= now && now < end}};
  };

  nlohmann::json finished = entry(-2, 0);
  finished["id"] = 101;
  finished["title"] = "Morning Warm Up";
  nlohmann::json current = entry(0, 1);
  current["id"] = 102;
  current["title"] = "Playlist: Velmora Deep Hours";
  nlohmann::json live_show = entry(1, 2);
  live_show["id"] = 103;
  live_show["title"] = "\xF0\x9F\x94\xB4 LIVE Harbour Sessions";
  nlohmann::json name_only = entry(2, 3);
  name_only["id"] = 104;
  name_only["title"] = "";
  name_only["name"] = "playlist : Label Showcase";
  nlohmann::json without_id = entry(3, 5);
  without_id["title"] = "Night \xF0\x9F\x94\xB4 Shift";
  nlohmann::json text_id = entry(5, 6);
  text_id["id"] = "106";
  text_id["title"] = "Sunrise Selection";

  // Not in time order: the player sorts by start.
  return nlohmann::json::array({current, finished, live_show, without_id, name_only, text_id});
}

}  // namespace vlm::demo
