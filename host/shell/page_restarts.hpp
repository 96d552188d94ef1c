#pragma once
// How often the page may be loaded again after its web process ended: a process that keeps
// dying must not turn the window into an endless reload loop.
#include <chrono>
#include <cstddef>
#include <deque>

namespace vlm::shell {

class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;

  PageRestarts(std::size_t limit, Clock::duration period) : limit_(limit), period_(period) {}

  // Called when the page's process has ended at `now`: true when one more reload is allowed
  // (it is counted), false once `limit` reloads already happened within the last `period`.
  bool allow_reload(Clock::time_point now);

  // Reloads counted within the period that ends at `now`.
  std::size_t recent(Clock::time_point now);
  std::size_t limit() const { return limit_; }
  Clock::duration period() const { return period_; }

 private:
  void forget_before(Clock::time_point now);

  std::size_t limit_;
  Clock::duration period_;
  std::deque<Clock::time_point> reloads_;
};

}  // namespace vlm::shell
