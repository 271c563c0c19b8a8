// Many threads locking shared, pooled and private objects at once, nested
// and in turn. The guarded counters are plain integers, so a lapse in
// exclusion shows as a wrong total and, under ThreadSanitizer, as a data
// race; monitors created and freed concurrently exercise the registry.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "valdra/platform/threading/Monitor.h"
#include "valdra/sundry/ThreadLock.h"

namespace {

using Valdra::Common::Toolkit::Platform::Threading::Monitor;
using Valdra::Common::Toolkit::Sundry::ThreadLock;

TEST(ThreadLockStressTest, GuardsExcludeAcrossThreadsAndLeaveNoMonitorBehind) {
  constexpr int kThreads = 8;
  constexpr int kIterations = 20'000;
  constexpr std::size_t kPoolSize = 16;

  std::int64_t shared = 0;
  std::array<std::int64_t, kPoolSize> pool{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::int64_t own = 0;
      for (int i = 0; i < kIterations; ++i) {
        {
          auto outer = ThreadLock::Lock(&shared);
          auto inner = ThreadLock::Lock(&shared);  // re-entry
          ++shared;
        }
        {
          const std::size_t slot = static_cast<std::size_t>(t * 7 + i) % kPoolSize;
          auto guard = ThreadLock::Lock(&pool[slot]);
          ++pool[slot];
        }
        {
          auto guard = ThreadLock::Lock(&own);  // never contended: created and freed each time
          ++own;
        }
      }
      EXPECT_EQ(own, kIterations);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(shared, std::int64_t{kThreads} * kIterations);
  std::int64_t pooled = 0;
  for (std::int64_t count : pool) pooled += count;
  EXPECT_EQ(pooled, std::int64_t{kThreads} * kIterations);
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

}  // namespace
