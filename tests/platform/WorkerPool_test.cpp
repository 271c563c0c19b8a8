// The pool of threads that serve a host's sessions: an idle thread takes
// the next task rather than a new one being made, tasks that wait for each
// other run at once, and a task that throws leaves the pool working.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "valdra/platform/servicemodel/internal/WorkerPool.h"

namespace {

using namespace std::chrono_literals;
using Valdra::Common::Toolkit::Platform::ServiceModel::internal::WorkerPool;

// Signal: a flag one task sets and another thread waits for (at most 5 s).
struct Signal {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
  std::thread::id by;

  void Set() {
    std::lock_guard lock(mutex);
    set = true;
    by = std::this_thread::get_id();
    changed.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [this] { return set; });
  }
};

TEST(WorkerPool, AThreadIdleWhenATaskComesTakesIt) {
  Signal first;
  WorkerPool::Shared().Run([&] { first.Set(); });
  ASSERT_TRUE(first.Wait());
  // The thread counts itself idle again a moment after its task returned;
  // each try waits a little longer for that.
  bool reused = false;
  for (int attempt = 1; attempt <= 10 && !reused; ++attempt) {
    std::this_thread::sleep_for(attempt * 10ms);
    Signal next;
    WorkerPool::Shared().Run([&] { next.Set(); });
    ASSERT_TRUE(next.Wait());
    reused = next.by == first.by;
  }
  EXPECT_TRUE(reused) << "each task ran on a thread of its own";
}

TEST(WorkerPool, TasksThatWaitForEachOtherRunAtOnce) {
  Signal asked, answered, done;
  WorkerPool::Shared().Run([&] {
    asked.Set();
    if (answered.Wait()) done.Set();
  });
  WorkerPool::Shared().Run([&] {
    if (asked.Wait()) answered.Set();
  });
  EXPECT_TRUE(done.Wait());
  EXPECT_NE(asked.by, answered.by);
}

TEST(WorkerPool, ATaskThatThrowsLeavesThePoolServing) {
  WorkerPool::Shared().Run([] { throw std::runtime_error("the task failed"); });
  Signal after;
  WorkerPool::Shared().Run([&] { after.Set(); });
  EXPECT_TRUE(after.Wait());
}

}  // namespace
