#pragma once
// Decides what becomes of the page's requests for a new window (window.open, a link with a
// target): only the build's own addresses open in the listener's browser, compared byte for
// byte; any other is refused, and each refused address is told once per run.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vlm::shell {

class NewWindowGate {
 public:
  explicit NewWindowGate(std::vector<std::string> allowed) : allowed_(std::move(allowed)) {}

  // True when `address` is exactly one of the allowed addresses.
  bool allows(std::string_view address) const;

  // For a refused address: the one line to write on standard error the first time it is
  // refused, nothing on later refusals. Only the first `kToldLimit` addresses are told one by
  // one (a page that invents addresses must not grow this without bound); one more line says
  // that the rest go untold.
  std::optional<std::string> refusal_notice(std::string_view address);

  static constexpr std::size_t kToldLimit = 64;

 private:
  std::vector<std::string> allowed_;
  std::set<std::size_t> told_;  // hashes of the told addresses: an address may be megabytes
  bool told_limit_reached_ = false;
};

}  // namespace vlm::shell
