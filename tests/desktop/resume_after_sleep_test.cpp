// The wake-up after a suspend: which sleep changes reach the page, and how the player carries
// on when the system cannot tell it about them.
#include "desktop/resume_after_sleep.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fakes/fake_shell.hpp"

namespace vlm::desktop {
namespace {

// Stands in for the bus subscription: remembers the handler and says when it is ended.
class FakeSleepWatch final : public shell::SleepWatch {
 public:
  explicit FakeSleepWatch(bool& ended) : ended_(ended) {}
  ~FakeSleepWatch() override { ended_ = true; }

 private:
  bool& ended_;
};

class ResumeAfterSleepTest : public ::testing::Test {
 protected:
  SleepWatcher working_watcher() {
    return [this](shell::SleepHandler handler) -> Result<std::unique_ptr<shell::SleepWatch>> {
      handler_ = std::move(handler);
      return std::unique_ptr<shell::SleepWatch>(new FakeSleepWatch(watch_ended_));
    };
  }

  std::vector<std::string> event_texts() const {
    std::vector<std::string> texts;
    for (const auto& event : app.events) texts.push_back(event.name + " " + event.payload.dump());
    return texts;
  }

  fakes::FakeApp app;
  std::ostringstream diagnostics;
  shell::SleepHandler handler_;
  bool watch_ended_ = false;
};

TEST_F(ResumeAfterSleepTest, OnlyTheWakeUpTellsThePageEveryTime) {
  {
    ResumeAfterSleep resume(app);
    resume.start(working_watcher(), diagnostics);
    ASSERT_TRUE(handler_);
    handler_(true);
    EXPECT_TRUE(app.events.empty()) << "going to sleep changes nothing";
    handler_(false);
    handler_(true);
    handler_(false);
    EXPECT_EQ(event_texts(),
              (std::vector<std::string>{"vlm-system-resumed null", "vlm-system-resumed null"}));
    EXPECT_EQ(diagnostics.str(), "");
    EXPECT_FALSE(watch_ended_) << "the subscription must last as long as the player";
  }
  EXPECT_TRUE(watch_ended_);
}

TEST_F(ResumeAfterSleepTest, WithoutTheSystemBusThePlayerRunsOnAndSaysSoOnce) {
  ResumeAfterSleep resume(app);
  resume.start(
      [](shell::SleepHandler) -> Result<std::unique_ptr<shell::SleepWatch>> {
        return Error{"The system bus is unavailable: no such socket"};
      },
      diagnostics);
  EXPECT_EQ(diagnostics.str(),
            "VLM playback will not resume by itself after suspend: The system bus is "
            "unavailable: no such socket\n");
  EXPECT_TRUE(app.events.empty());
  // A wake-up that reaches the object some other way still works.
  resume.on_sleep_change(false);
  EXPECT_EQ(event_texts(), (std::vector<std::string>{"vlm-system-resumed null"}));
}

}  // namespace
}  // namespace vlm::desktop
