#include "valdra/platform/threading/Monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/SynchronizationLockException.h"

namespace {

using Valdra::Common::Toolkit::Platform::ArgumentNullException;
using Valdra::Common::Toolkit::Platform::Threading::Monitor;
using Valdra::Common::Toolkit::Platform::Threading::SynchronizationLockException;

TEST(MonitorTest, CountsEntriesOfItsOwner) {
  int obj = 0;
  Monitor::Enter(&obj);
  Monitor::Enter(&obj);
  EXPECT_EQ(Monitor::LiveMonitorCount(), 1u);
  Monitor::Exit(&obj);
  EXPECT_TRUE(Monitor::IsEntered(&obj));
  Monitor::Exit(&obj);
  EXPECT_FALSE(Monitor::IsEntered(&obj));
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

TEST(MonitorTest, ExitWithoutEnterThrowsAndCreatesNothing) {
  int obj = 0;
  EXPECT_THROW(Monitor::Exit(&obj), SynchronizationLockException);
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

TEST(MonitorTest, ExitByAThreadThatDoesNotOwnItThrows) {
  int obj = 0;
  Monitor::Enter(&obj);
  bool threw = false;
  bool enteredThere = true;
  std::thread([&] {
    enteredThere = Monitor::IsEntered(&obj);
    try {
      Monitor::Exit(&obj);
    } catch (const SynchronizationLockException&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
  EXPECT_FALSE(enteredThere);
  EXPECT_TRUE(Monitor::IsEntered(&obj));
  Monitor::Exit(&obj);
}

TEST(MonitorTest, NullObjectsAreArgumentErrors) {
  EXPECT_THROW(Monitor::Enter(nullptr), ArgumentNullException);
  EXPECT_THROW(Monitor::Exit(nullptr), ArgumentNullException);
  EXPECT_FALSE(Monitor::IsEntered(nullptr));
}

// A thread holding many monitors (past the point where it indexes them)
// enters again, exits out of order and drops back to a few; each monitor
// stays its own, counted apart, and a foreign exit of any of them throws.
TEST(MonitorTest, ManyHeldAtOnceAreFoundWhateverTheOrderOfExit) {
  constexpr std::size_t kObjects = 200;
  const auto objects = std::make_unique<int[]>(kObjects);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < kObjects; ++i) Monitor::Enter(&objects[i]);
    for (std::size_t i = 0; i < kObjects; i += 3) Monitor::Enter(&objects[i]);  // a second entry
    std::vector<std::size_t> order(kObjects);
    for (std::size_t i = 0; i < kObjects; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(round)));

    std::atomic<int> foreignFailures{0};
    std::thread([&] {
      for (std::size_t i = 0; i < kObjects; i += 17) {
        try {
          Monitor::Exit(&objects[i]);
        } catch (const SynchronizationLockException&) {
          ++foreignFailures;
        }
      }
    }).join();
    EXPECT_EQ(foreignFailures.load(), static_cast<int>((kObjects + 16) / 17));

    for (std::size_t n = 0; n < kObjects; ++n) {
      const std::size_t i = order[n];
      Monitor::Exit(&objects[i]);
      ASSERT_EQ(Monitor::IsEntered(&objects[i]), i % 3 == 0) << i;
      if (i % 3 == 0) Monitor::Exit(&objects[i]);
      ASSERT_FALSE(Monitor::IsEntered(&objects[i])) << i;
      // The ones not yet exited are all still held.
      if (n % 50 == 0) {
        for (std::size_t m = n + 1; m < kObjects; ++m) ASSERT_TRUE(Monitor::IsEntered(&objects[order[m]])) << order[m];
      }
    }
    EXPECT_THROW(Monitor::Exit(&objects[0]), SynchronizationLockException);
    EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
  }
}

// Several threads asleep on one held monitor are handed it one after
// another as it is released, each exclusively, and none is left asleep.
TEST(MonitorTest, SleepersOnOneMonitorAreHandedItInTurn) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 200;
  int obj = 0;
  std::int64_t guarded = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  for (int round = 0; round < 5; ++round) {
    Monitor::Enter(&obj);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
          Monitor::Enter(&obj);
          if (inside.fetch_add(1) != 0) overlap = true;
          ++guarded;
          if (i % 16 == 0) std::this_thread::yield();  // let the others fall asleep
          inside.fetch_sub(1);
          Monitor::Exit(&obj);
        }
      });
    }
    // Give them time to spin out and sleep (bounded: the test does not
    // depend on how many got that far).
    for (int i = 0; i < 200; ++i) std::this_thread::yield();
    Monitor::Exit(&obj);
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_FALSE(overlap.load());
  EXPECT_EQ(guarded, std::int64_t{5} * kThreads * kRounds);
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

}  // namespace
