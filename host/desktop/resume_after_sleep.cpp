// Turns the system's wake-up into the page's resume event.
#include "desktop/resume_after_sleep.hpp"

#include <nlohmann/json.hpp>

namespace vlm::desktop {

void ResumeAfterSleep::start(const SleepWatcher& watch, std::ostream& diagnostics) {
  auto watched = watch([this](bool going_to_sleep) { on_sleep_change(going_to_sleep); });
  if (!watched) {
    diagnostics << "VLM playback will not resume by itself after suspend: " << watched.error()
                << '\n';
    return;
  }
  watch_ = std::move(*watched);
}

void ResumeAfterSleep::on_sleep_change(bool going_to_sleep) {
  // Before sleep there is nothing to do: whatever plays stops with the machine. The page
  // decides after the wake-up whether anything should play again.
  if (!going_to_sleep) (void)app_.emit(kSystemResumedEvent, nullptr);
}

}  // namespace vlm::desktop
