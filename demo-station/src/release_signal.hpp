#pragma once
// Lets a control request end every long-running response at once: endless streams and hung
// routes take a ticket when they start and stop as soon as their ticket goes stale.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vlm::demo {

class ReleaseSignal {
 public:
  using Ticket = std::uint64_t;

  Ticket ticket() const;
  bool is_current(Ticket ticket) const;

  // Sleeps for up to `duration`; false as soon as the ticket is stale (released or shut down).
  bool wait_for(Ticket ticket, std::chrono::milliseconds duration) const;

  // Makes every ticket taken so far stale.
  void release_all();
  // Makes every ticket stale for good, so that nothing waits past shutdown.
  void shut_down();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Ticket generation_ = 0;
  bool shut_down_ = false;
};

}  // namespace vlm::demo
