#include "valdra/sundry/ThreadLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/Monitor.h"
#include "valdra/platform/threading/internal/MonitorRegistry.h"

namespace {

using Valdra::Common::Toolkit::Platform::ArgumentNullException;
using Valdra::Common::Toolkit::Platform::Threading::Monitor;
using Valdra::Common::Toolkit::Platform::Threading::SynchronizationLockException;
using Valdra::Common::Toolkit::Platform::Threading::internal::MonitorRegistry;
using Valdra::Common::Toolkit::Sundry::ThreadLock;

// Runs a thread that takes Lock(obj) and records when it holds it.
class Contender {
 public:
  explicit Contender(const void* obj)
      : thread_([this, obj] {
          auto guard = ThreadLock::Lock(obj);
          acquired_ = true;
        }) {}
  ~Contender() {
    if (thread_.joinable()) thread_.join();
  }

  // WaitUntilBlocked: returns once the thread waits for obj's monitor.
  static void WaitUntilBlocked(const void* obj) {
    while (MonitorRegistry::Instance().WaiterCount(obj) == 0) std::this_thread::yield();
  }

  bool Acquired() const { return acquired_; }
  void Join() { thread_.join(); }

 private:
  std::atomic<bool> acquired_{false};
  std::thread thread_;
};

class ThreadLockTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(Monitor::LiveMonitorCount(), 0u) << "a test left a monitor behind"; }
};

TEST_F(ThreadLockTest, ASecondThreadWaitsUntilTheGuardIsDisposed) {
  int account = 0;
  ThreadLock guard = ThreadLock::Lock(&account);
  Contender other(&account);
  Contender::WaitUntilBlocked(&account);
  EXPECT_FALSE(other.Acquired());
  guard.Dispose();
  other.Join();
  EXPECT_TRUE(other.Acquired());
}

TEST_F(ThreadLockTest, NestedGuardsOnOneThreadDoNotBlockAndMustAllBeDisposed) {
  int account = 0;
  ThreadLock outer = ThreadLock::Lock(&account);
  std::optional<Contender> other;
  {
    ThreadLock inner = ThreadLock::Lock(&account);  // would deadlock if not re-entrant
    EXPECT_TRUE(Monitor::IsEntered(&account));
    other.emplace(&account);
    Contender::WaitUntilBlocked(&account);
    inner.Dispose();
  }
  EXPECT_TRUE(Monitor::IsEntered(&account));
  EXPECT_FALSE(other->Acquired());
  outer.Dispose();
  other->Join();
  EXPECT_TRUE(other->Acquired());
  EXPECT_FALSE(Monitor::IsEntered(&account));
}

TEST_F(ThreadLockTest, GuardsOnDifferentObjectsAreIndependent) {
  int first = 0, second = 0;
  ThreadLock held = ThreadLock::Lock(&first);
  Contender other(&second);
  other.Join();  // returns although &first stays held
  EXPECT_TRUE(other.Acquired());
}

TEST_F(ThreadLockTest, LeavingTheScopeByAnExceptionReleases) {
  int account = 0;
  EXPECT_THROW(
      {
        auto guard = ThreadLock::Lock(&account);
        throw std::runtime_error("transfer failed");
      },
      std::runtime_error);
  EXPECT_FALSE(Monitor::IsEntered(&account));
  Contender other(&account);
  other.Join();
  EXPECT_TRUE(other.Acquired());
}

TEST_F(ThreadLockTest, ANullObjectIsAnArgumentError) {
  try {
    auto guard = ThreadLock::Lock(nullptr);
    FAIL() << "no exception";
  } catch (const ArgumentNullException& error) {
    EXPECT_EQ(error.ParamName(), "objLock");
  }
}

TEST_F(ThreadLockTest, ASecondDisposeThrowsAndLeavesAnOuterGuardAlone) {
  int account = 0;
  ThreadLock outer = ThreadLock::Lock(&account);
  ThreadLock inner = ThreadLock::Lock(&account);
  inner.Dispose();
  EXPECT_THROW(inner.Dispose(), SynchronizationLockException);
  // The failed second Dispose did not take the outer guard's entry.
  EXPECT_TRUE(Monitor::IsEntered(&account));
  outer.Dispose();
  EXPECT_FALSE(Monitor::IsEntered(&account));
}

TEST_F(ThreadLockTest, DisposeOnAnotherThreadThrowsAndKeepsTheLock) {
  int account = 0;
  ThreadLock guard = ThreadLock::Lock(&account);
  bool threw = false;
  std::thread([&] {
    try {
      guard.Dispose();
    } catch (const SynchronizationLockException&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
  EXPECT_TRUE(Monitor::IsEntered(&account));
  guard.Dispose();  // the owner still can
  EXPECT_FALSE(Monitor::IsEntered(&account));
}

TEST_F(ThreadLockTest, AMovedGuardHoldsTheLockAndTheMovedFromOneNothing) {
  int account = 0;
  ThreadLock first = ThreadLock::Lock(&account);
  ThreadLock second(std::move(first));
  EXPECT_THROW(first.Dispose(), SynchronizationLockException);  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(Monitor::IsEntered(&account));
  second.Dispose();
  EXPECT_FALSE(Monitor::IsEntered(&account));
}

TEST_F(ThreadLockTest, AMillionLockObjectsInTurnLeaveNoMonitorBehind) {
  constexpr std::size_t kObjects = 1'000'000;
  const auto objects = std::make_unique<char[]>(kObjects);
  for (std::size_t i = 0; i < kObjects; ++i) {
    auto guard = ThreadLock::Lock(&objects[i]);
    if (i % 100'000 == 0) {
      EXPECT_EQ(Monitor::LiveMonitorCount(), 1u);
    }
  }
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

}  // namespace
