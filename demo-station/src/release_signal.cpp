/*
 * Compares a ticket with a generation count under one mutex, so a single increment outdates all
 * earlier tickets without tracking who holds them. The shutdown flag overrides the count and is
 * never cleared here.
 */
#include "release_signal.hpp"

namespace vlm::demo {

ReleaseSignal::Ticket ReleaseSignal::ticket() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

bool ReleaseSignal::is_current(Ticket ticket) const {
  std::lock_guard lock(mutex_);
  return !shut_down_ && ticket == generation_;
}

bool ReleaseSignal::wait_for(Ticket ticket, std::chrono::milliseconds duration) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked under the lock before sleeping and after each wakeup, so a release
  // just before the call is not missed.
  changed_.wait_for(lock, duration, [&] { return shut_down_ || ticket != generation_; });
  return !shut_down_ && ticket == generation_;
}

void ReleaseSignal::release_all() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  changed_.notify_all();
}

void ReleaseSignal::shut_down() {
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
  }
  changed_.notify_all();
}

}  // namespace vlm::demo
