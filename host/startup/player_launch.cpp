// The player's launch: every setting comes from the build; arguments are not read.
#include "startup/launch_settings.hpp"

namespace vlm::startup {

LaunchSettings launch_settings(int, char**) { return settings_from_build(); }

}  // namespace vlm::startup
