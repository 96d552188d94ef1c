#include "station_routes.hpp"

namespace vlm::demo {

void install_station_routes(httplib::Server& server, StationState& state) {
  // The player's page runs on its own origin: every answer, errors included, allows it.
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", "*");
  });
  install_override_handler(server, state);
  install_api_routes(server, state);
  install_stream_routes(server, state);
  install_like_routes(server, state);
  install_page_routes(server, state);
  install_update_routes(server, state);
}

}  // namespace vlm::demo
