/*
 * Runs posted tasks one at a time, in order, on a thread started by the constructor. post() and
 * run() meet at a queue guarded by one mutex, and the condition variable wakes the worker. stop()
 * sets the flag, empties the queue and joins.
 */
#include "shell/facilities/work_lane.hpp"

#include <utility>

namespace vlm::shell {

WorkLane::WorkLane(std::size_t max_waiting)
    : max_waiting_(max_waiting), thread_([this] { run(); }) {}

WorkLane::~WorkLane() { stop(); }

bool WorkLane::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || waiting_.size() >= max_waiting_) return false;
    waiting_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void WorkLane::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(waiting_);
  }
  wake_.notify_one();
  // The dropped tasks are destroyed here, on the caller's thread, not on the lane's.
  dropped.clear();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void WorkLane::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      task = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Runs with the mutex released, so a task may itself post.
    task();
  }
}

}  // namespace vlm::shell
