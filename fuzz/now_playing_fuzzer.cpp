// The station's now-playing document, as the host maps it: any bytes the station sends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "station/now_playing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vlm::station::StationSettings settings{"https://station.example", "https://10.0.0.5",
                                                      "", "", ""};
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto state = vlm::station::now_playing_state_from_body(body, settings);
  if (state) {
    // What the page receives: the reply must always be writable JSON.
    (void)vlm::station::now_playing_state_to_json(*state).dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
