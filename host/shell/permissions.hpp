#pragma once
#include <set>
#include <string>
#include <string_view>

namespace vlm::shell {

// Shell operations the page of one window may call, named "facility|operation"
// ("window|start_dragging", "process|restart"). Anything not listed is refused.
class PermissionSet {
 public:
  PermissionSet() = default;
  explicit PermissionSet(std::set<std::string, std::less<>> allowed)
      : allowed_(std::move(allowed)) {}

  bool allows(std::string_view operation) const { return allowed_.contains(operation); }
  const std::set<std::string, std::less<>>& operations() const { return allowed_; }

 private:
  std::set<std::string, std::less<>> allowed_;
};

}  // namespace vlm::shell
