#include <string_view>

#include "config/external_links.hpp"
#include "core/detached_process.hpp"
#include "window/window_commands.hpp"

namespace vlm::window {
namespace {

// Byte-for-byte: the page passes these settings unchanged, so anything else is refused
// before a program is started with it.
bool is_support_address(const std::string& url) {
  for (std::string_view allowed : config::support_addresses) {
    if (url == allowed) return true;
  }
  return false;
}

}  // namespace

Status open_support_url(const std::string& url) {
  if (!is_support_address(url)) return Error{"Unsupported external URL."};
  Status started = spawn_detached({"xdg-open", url});
  if (!started) return Error{"Could not open external URL: " + started.error()};
  return Status::success();
}

}  // namespace vlm::window
