/*
 * Exercises a mutex that owns its value and refuses access for good once an exception leaves a
 * scope that holds it. The tests check a guard's truth before reaching the value through the
 * double dereference, because a poisoned lock still returns a guard, only an empty one.
 */
#include "core/poisonable_mutex.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using vlm::PoisonableMutex;

TEST(PoisonableMutex, NormalScopesKeepTheLockUsableAndTheValueVisible) {
  PoisonableMutex<int> mutex(1);
  {
    auto guard = mutex.lock();
    ASSERT_TRUE(guard);
    **guard = 2;
  }
  auto guard = mutex.lock();
  ASSERT_TRUE(guard);
  EXPECT_EQ(**guard, 2);
  EXPECT_FALSE(mutex.is_poisoned());
}

TEST(PoisonableMutex, ScopeLeftByAnExceptionPoisonsForGoodAndReleasesTheLock) {
  PoisonableMutex<int> mutex(1);
  EXPECT_THROW(
      {
        auto guard = mutex.lock();
        **guard = 5;
        throw std::runtime_error("half-way");
      },
      std::runtime_error);

  EXPECT_TRUE(mutex.is_poisoned());
  // Later lockers do not block (the holder released it) and get no access, every time.
  EXPECT_FALSE(mutex.lock());
  // Asking twice shows that a refused attempt neither clears the poison nor keeps the mutex held.
  EXPECT_FALSE(mutex.lock());
}

TEST(PoisonableMutex, GuardTakenWhileAnotherExceptionUnwindsIsNotPoisonedByIt) {
  PoisonableMutex<int> mutex(0);
  // Its guard is created and released while an exception is already in flight. Checking only
  // whether some exception is unwinding would wrongly poison here; what counts is an exception
  // that began after the guard was taken.
  struct LocksDuringUnwind {
    PoisonableMutex<int>& mutex;
    ~LocksDuringUnwind() {
      // A destructor run by unwinding may still use the lock normally.
      auto guard = mutex.lock();
      if (guard) **guard = 7;
    }
  };
  try {
    LocksDuringUnwind user{mutex};
    throw std::runtime_error("unrelated failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.is_poisoned());
  auto guard = mutex.lock();
  ASSERT_TRUE(guard);
  EXPECT_EQ(**guard, 7);
}

TEST(PoisonableMutex, ExceptionCaughtInsideTheScopeDoesNotPoison) {
  PoisonableMutex<int> mutex(0);
  {
    auto guard = mutex.lock();
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_FALSE(mutex.is_poisoned());
}

TEST(PoisonableMutex, ExcludesOtherThreadsWhileHeld) {
  PoisonableMutex<int> mutex(0);
  constexpr int kThreads = 4;
  constexpr int kRounds = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        auto guard = mutex.lock();
        **guard = **guard + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The temporary guard lives until the full expression ends. A lost update would leave less than
  // 4 * 10000 = 40000.
  EXPECT_EQ(**mutex.lock(), kThreads * kRounds);
}

}  // namespace
