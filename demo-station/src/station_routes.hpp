#pragma once
// The routes of the TLS station. Each area installs its own routes; a new area (an update
// feed, say) is one more install function called from install_station_routes.
#include <httplib.h>

#include "station_state.hpp"

namespace vlm::demo {

void install_station_routes(httplib::Server& server, StationState& state);

void install_override_handler(httplib::Server& server, StationState& state);
void install_api_routes(httplib::Server& server, StationState& state);
void install_stream_routes(httplib::Server& server, StationState& state);
void install_like_routes(httplib::Server& server, StationState& state);
void install_page_routes(httplib::Server& server, StationState& state);
void install_update_routes(httplib::Server& server, StationState& state);

}  // namespace vlm::demo
