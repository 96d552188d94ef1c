#pragma once
// One worker thread that runs posted tasks in order, with a bounded queue. stop() drops the
// tasks that have not started and waits for the running one, which is expected to watch a stop
// flag of its own.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vlm::shell {

class WorkLane {
 public:
  explicit WorkLane(std::size_t max_waiting);
  // Stops first (see stop()).
  ~WorkLane();
  WorkLane(const WorkLane&) = delete;
  WorkLane& operator=(const WorkLane&) = delete;

  // False, and `task` is not run, once stopped or while `max_waiting` tasks wait.
  bool post(std::function<void()> task);
  // Safe to call more than once, from any thread but the lane's own.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  const std::size_t max_waiting_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace vlm::shell
