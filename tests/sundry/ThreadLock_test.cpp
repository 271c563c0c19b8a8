#include "valdra/sundry/ThreadLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>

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

// Thousands of objects held at once by one thread: many share a registry
// stripe with another held object, and the thread's own record outgrows its
// inline part. Another thread must still wait for each of them, and every
// monitor goes when released, in whatever order.
TEST_F(ThreadLockTest, ManyObjectsHeldAtOnceStayExclusiveAndAllGo) {
  constexpr std::size_t kObjects = 3000;
  const auto objects = std::make_unique<int[]>(kObjects);
  std::vector<ThreadLock> guards;
  for (std::size_t i = 0; i < kObjects; ++i) guards.push_back(ThreadLock::Lock(&objects[i]));
  for (std::size_t i = 0; i < kObjects; i += 7) guards.push_back(ThreadLock::Lock(&objects[i]));  // re-entries
  EXPECT_EQ(Monitor::LiveMonitorCount(), kObjects);
  for (std::size_t i = 0; i < kObjects; ++i) ASSERT_TRUE(Monitor::IsEntered(&objects[i])) << i;

  // A contender for a few of them, whichever path each one took.
  std::vector<std::unique_ptr<Contender>> others;
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{1500}, kObjects - 1}) {
    others.push_back(std::make_unique<Contender>(&objects[i]));
    Contender::WaitUntilBlocked(&objects[i]);
  }
  // Release every other guard first, then the rest from the back.
  for (std::size_t i = 0; i < guards.size(); i += 2) guards[i].Dispose();
  for (std::size_t i = guards.size(); i != 0; --i) {
    if ((i - 1) % 2 == 1) guards[i - 1].Dispose();
  }
  for (const auto& other : others) {
    other->Join();
    EXPECT_TRUE(other->Acquired());
  }
  for (std::size_t i = 0; i < kObjects; ++i) ASSERT_FALSE(Monitor::IsEntered(&objects[i])) << i;
}

// A guard whose thread ends while it holds the monitor (the guard moved out
// of the thread) leaves the monitor held. A later thread that is handed the
// same std::thread::id, as the C library readily does, must not count as its
// owner. Run in a child process: the abandoned monitor stays held for good.
TEST(ThreadLockDeathTest, AGuardThatOutlivesItsThreadDoesNotPassToALaterThreadWithItsId) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto reusedIdIsNotTheOwner = [] {
    static int account = 0;
    std::optional<ThreadLock> outlived;
    std::thread::id firstId;
    std::thread([&] {
      firstId = std::this_thread::get_id();
      outlived.emplace(ThreadLock::Lock(&account));
    }).join();
    bool sameId = false;
    bool entered = true;
    bool disposeThrew = false;
    for (int attempt = 0; attempt < 200 && !sameId; ++attempt) {
      std::thread([&] {
        if (std::this_thread::get_id() != firstId) return;
        sameId = true;
        entered = Monitor::IsEntered(&account);
        try {
          outlived->Dispose();
        } catch (const SynchronizationLockException&) {
          disposeThrew = true;
        }
      }).join();
    }
    // 2: the id was never reused here, which proves nothing either way.
    std::exit(!sameId ? 2 : (!entered && disposeThrew ? 0 : 1));
  };
  EXPECT_EXIT(reusedIdIsNotTheOwner(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 1; }, "");
}

}  // namespace
