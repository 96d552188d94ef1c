#pragma once
// One player per desktop session: the first launch owns a well-known name on the session bus;
// a later launch asks that player to show its window and then ends.
#include <optional>
#include <string>

namespace vlm::shell {

// Claims `bus_name` for this process. Returns nothing when this is the first player (or when
// there is no session bus to ask, so the player runs on its own); otherwise the exit status
// for this launch: 0 once the running player has shown its window, 1 when it never answered.
// The running player answers through its media session's Raise (publish_media_session).
std::optional<int> defer_to_running_instance(const std::string& bus_name);

}  // namespace vlm::shell
