// The settings one launch of the host runs with. The player's executable takes them from the
// build unchanged and reads no arguments and no environment; the host's test build links
// another `launch_settings` that may move them (testing/under_test_launch.cpp).
#pragma once
#include "shell/app_context.hpp"
#include "station/station_settings.hpp"

namespace vlm::startup {

struct LaunchSettings {
  shell::AppContext context;
  station::StationSettings station;
};

// The build's settings, as the player runs with them.
LaunchSettings settings_from_build();

// Defined once per executable.
LaunchSettings launch_settings(int argc, char** argv);

}  // namespace vlm::startup
