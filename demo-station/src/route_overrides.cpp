/*
 * Keeps one replacement answer per exact path behind a mutex. A second set for a path replaces the
 * first, and find returns a copy that stays usable after clear.
 */
#include "route_overrides.hpp"

namespace vlm::demo {

void RouteOverrides::set(const std::string& path, RouteOverride answer) {
  std::lock_guard lock(mutex_);
  by_path_[path] = std::move(answer);
}

std::optional<RouteOverride> RouteOverrides::find(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = by_path_.find(path);
  if (found == by_path_.end()) return std::nullopt;
  return found->second;
}

void RouteOverrides::clear() {
  std::lock_guard lock(mutex_);
  by_path_.clear();
}

}  // namespace vlm::demo
