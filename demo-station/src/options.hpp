#pragma once
// Command line of the demo station.
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vlm::demo {

struct StationOptions {
  std::string cert_file;
  std::string key_file;
  std::string media_dir;
  int port = 47443;       // 0: any free port
  int control_port = 0;   // 0: any free port
  std::string port_file;  // empty: none written
  double track_seconds = 30;
  std::string updates_dir;  // update feed and archives; empty: the feed answers 204
};

// Reads the arguments after the program name; an unknown or malformed argument is an error
// sentence naming it.
Result<StationOptions> parse_options(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace vlm::demo
