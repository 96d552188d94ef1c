#pragma once
// The control interface (plain HTTP on 127.0.0.1, its own port) through which tests steer the
// station:
//   GET    /health                     "ok"
//   PUT    /routes?path=P&status=S[&content_type=T]   body: the exact answer bytes
//   PUT    /routes?path=P&status=S&huge_bytes=N[&content_type=T]  an N-byte body made on the fly
//   PUT    /routes?path=P&hang=1       read requests for P and never answer
//   POST   /reset                      drop every override, release hung requests, HLS back on
//                                      and moving, clock back to the wall clock
//   GET    /likes                      the like requests received, oldest first (JSON array)
//   DELETE /likes                      forget them
//   POST   /cut-streams                drop every open MP3 stream and segment download now
//   POST   /hls/fail                   the HLS playlist and segments answer 404 until reset
//   POST   /hls/fail-segments          HLS segments answer 404 until reset; the playlist moves on
//   POST   /hls/freeze                 the live playlist stops moving (same window) until reset
//   PUT    /clock?offset_ms=N          run the station's clock N ms ahead (negative: behind)
#include <httplib.h>

#include "station_state.hpp"

namespace vlm::demo {

void install_control_routes(httplib::Server& server, StationState& state);

}  // namespace vlm::demo
