// The bound on reloading a page whose web process keeps dying.
#include "shell/page_restarts.hpp"

#include <gtest/gtest.h>

namespace vlm::shell {
namespace {

using std::chrono::seconds;

TEST(PageRestarts, AllowsTheLimitWithinThePeriodThenRefusesUntilOneAgesOut) {
  const auto start = PageRestarts::Clock::time_point{} + seconds(1000);
  struct Case {
    int at_seconds;  // the process ends this long after the first end
    bool reload;
  };
  const Case cases[] = {
      {0, true},   {5, true},   {10, true},  // three reloads within a minute
      {15, false}, {59, false},              // a fourth within the minute is refused
      {60, true},                            // the first has aged out: one more is allowed
      {61, false},                           // 5 s, 10 s and 60 s are still within the minute
      {200, true},                           // a quiet spell starts the count afresh
  };
  PageRestarts restarts(3, seconds(60));
  for (const auto& c : cases) {
    EXPECT_EQ(restarts.allow_reload(start + seconds(c.at_seconds)), c.reload)
        << "at " << c.at_seconds << " s";
  }
  EXPECT_EQ(restarts.recent(start + seconds(200)), 1u);
}

}  // namespace
}  // namespace vlm::shell
