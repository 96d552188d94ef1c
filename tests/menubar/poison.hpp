#pragma once
// Poisons a lock the way it happens in the program: a holder's scope is left by an exception.
#include <stdexcept>

#include "core/poisonable_mutex.hpp"

namespace vlm::menubar::testing {

template <class T>
void poison(PoisonableMutex<T>& mutex) {
  try {
    auto guard = mutex.lock();
    throw std::runtime_error("holder failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace vlm::menubar::testing
