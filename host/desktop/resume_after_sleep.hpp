#pragma once
// Brings the stream back as soon as the machine wakes: the system's wake-up becomes the page's
// "vlm-system-resumed" event, and the page reconnects if the listener wants sound. Plain C++
// over the shell seam; the bus lives behind shell::watch_system_sleep.
#include <functional>
#include <memory>
#include <ostream>

#include "core/result.hpp"
#include "shell/app.hpp"
#include "shell/system_sleep.hpp"

namespace vlm::desktop {

inline constexpr const char* kSystemResumedEvent = "vlm-system-resumed";

// shell::watch_system_sleep in the program; a stand-in in tests.
using SleepWatcher = std::function<Result<std::unique_ptr<shell::SleepWatch>>(shell::SleepHandler)>;

class ResumeAfterSleep {
 public:
  // `app` must outlive this object.
  explicit ResumeAfterSleep(shell::App& app) : app_(app) {}

  // Starts following sleep and wake. Without them the player runs on as before, and
  // `diagnostics` gets one line saying why.
  void start(const SleepWatcher& watch, std::ostream& diagnostics);

  // Each change of the system's sleep state; only the wake-up tells the page.
  void on_sleep_change(bool going_to_sleep);

 private:
  shell::App& app_;
  std::unique_ptr<shell::SleepWatch> watch_;
};

}  // namespace vlm::desktop
