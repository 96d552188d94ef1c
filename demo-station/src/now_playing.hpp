#pragma once
// The now-playing document: a fixed rotation of demo tracks, one change every track period,
// the position derived from the clock so that every request agrees.
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vlm::demo {

struct DemoTrack {
  std::string id;
  std::string artist;
  std::string title;
  std::string art;  // full address, empty for none
};

// `lan_origin` is the station's private-network origin (its artwork addresses are rewritten
// by the player), `own_origin` the origin this station answers on.
std::vector<DemoTrack> demo_tracks(const std::string& lan_origin, const std::string& own_origin);

nlohmann::json now_playing_document(const std::vector<DemoTrack>& tracks,
                                    std::chrono::system_clock::time_point now,
                                    double track_seconds);

}  // namespace vlm::demo
