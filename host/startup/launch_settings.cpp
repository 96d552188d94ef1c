// The build's settings for a launch: the application context and the station's addresses.
#include "startup/launch_settings.hpp"

#include "startup/context_thread.hpp"

namespace vlm::startup {

LaunchSettings settings_from_build() {
  return {build_context_on_large_stack(), station::settings_from_build_config()};
}

}  // namespace vlm::startup
