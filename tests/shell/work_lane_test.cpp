// The work lane: tasks run one at a time in order, the queue is bounded, and stop() drops what
// waits (unrun) and returns only once the running task has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "shell/facilities/work_lane.hpp"

namespace vlm::shell {
namespace {

TEST(WorkLane, StopDropsWhatWaitsAndWaitsForWhatRuns) {
  WorkLane lane(2);
  std::vector<int> ran;  // written only by the lane's thread until stop() returns
  std::promise<void> first_started, release_first, second_dropped;
  auto released = release_first.get_future().share();

  ASSERT_TRUE(lane.post([&] {
    ran.push_back(1);
    first_started.set_value();
    released.wait();
  }));
  first_started.get_future().wait();
  // The second task holds a token whose last copy goes when the task is dropped.
  std::shared_ptr<int> token(new int(2), [&](int* value) {
    delete value;
    second_dropped.set_value();
  });
  EXPECT_TRUE(lane.post([&ran, token] { ran.push_back(*token); }));
  token.reset();
  EXPECT_TRUE(lane.post([&] { ran.push_back(3); }));
  EXPECT_FALSE(lane.post([&] { ran.push_back(4); }));  // the queue is full

  auto stopped = std::async(std::launch::async, [&] { lane.stop(); });
  second_dropped.get_future().wait();
  // stop() has dropped the queue but still waits for the first task.
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  release_first.set_value();
  stopped.get();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_FALSE(lane.post([&] { ran.push_back(5); }));
}

TEST(WorkLane, RunsEveryTaskPostedBeforeItIsAskedToStop) {
  WorkLane lane(8);
  std::vector<int> ran;
  std::promise<void> all_done;
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(lane.post([&ran, i] { ran.push_back(i); }));
  ASSERT_TRUE(lane.post([&] { all_done.set_value(); }));
  all_done.get_future().wait();
  lane.stop();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace vlm::shell
