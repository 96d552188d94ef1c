#pragma once
// The machine's sleep and wake as the host hears them (login1's PrepareForSleep on Linux).
// Plain C++: the platform backend delivers each change on the main loop.
#include <functional>
#include <memory>

#include "core/result.hpp"

namespace vlm::shell {

// Listening lasts as long as the watch lives.
class SleepWatch {
 public:
  virtual ~SleepWatch() = default;
};

// Called with true as the machine is about to sleep and with false once it has woken.
using SleepHandler = std::function<void(bool going_to_sleep)>;

// Starts listening on the system bus; an error sentence when the bus or its login manager
// cannot be reached.
Result<std::unique_ptr<SleepWatch>> watch_system_sleep(SleepHandler handler);

}  // namespace vlm::shell
