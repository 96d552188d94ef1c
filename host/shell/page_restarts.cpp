// Sliding count of the page's reloads after its web process ended.
#include "shell/page_restarts.hpp"

namespace vlm::shell {

void PageRestarts::forget_before(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= period_) reloads_.pop_front();
}

std::size_t PageRestarts::recent(Clock::time_point now) {
  forget_before(now);
  return reloads_.size();
}

bool PageRestarts::allow_reload(Clock::time_point now) {
  forget_before(now);
  if (reloads_.size() >= limit_) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace vlm::shell
