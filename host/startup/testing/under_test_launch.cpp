// The launch of the host's test build (never installed): system tests start it to drive the
// page through WebDriver and to point it at a demo station of their own on a free port.
//   --automation                  a WebDriver may drive the page (WebKitWebDriver --target)
//   VLM_TEST_STATION_ORIGIN=URL   every address of the build's station moves to that origin
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "config/build_config.hpp"
#include "startup/launch_settings.hpp"
#include "startup/testing/moved_origin.hpp"

namespace vlm::startup {

LaunchSettings launch_settings(int argc, char** argv) {
  LaunchSettings launch = settings_from_build();
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") {
      launch.context.web_view.automation = true;
    } else {
      std::fprintf(stderr, "player under test: unknown argument %s\n", argv[i]);
      std::exit(2);
    }
  }
  if (const char* origin = std::getenv("VLM_TEST_STATION_ORIGIN"); origin && *origin)
    move_station_origin(launch, std::string(config::station_origin), origin);
  return launch;
}

}  // namespace vlm::startup
