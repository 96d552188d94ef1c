// The allowlist of the page's new-window requests and its once-per-address refusal notice.
#include "shell/new_window_gate.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace vlm::shell {
namespace {

constexpr std::size_t kShownAddressLength = 200;

// The address as it may go on a terminal: printable ASCII kept, every other byte as %XX,
// cut to a readable length.
std::string printable(std::string_view address) {
  std::string shown;
  for (unsigned char c : address.substr(0, kShownAddressLength)) {
    if (c > 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      shown += escaped;
    }
  }
  if (address.size() > kShownAddressLength) shown += "...";
  return shown;
}

}  // namespace

bool NewWindowGate::allows(std::string_view address) const {
  return std::find(allowed_.begin(), allowed_.end(), address) != allowed_.end();
}

std::optional<std::string> NewWindowGate::refusal_notice(std::string_view address) {
  const std::size_t key = std::hash<std::string_view>{}(address);
  if (told_.contains(key)) return std::nullopt;
  if (told_.size() >= kToldLimit) {
    if (told_limit_reached_) return std::nullopt;
    told_limit_reached_ = true;
    return "radio-velmora-player: more new windows refused; their addresses are not listed";
  }
  told_.insert(key);
  return "radio-velmora-player: refused a new window for " + printable(address) +
         ": it is not one of the player's links";
}

}  // namespace vlm::shell
