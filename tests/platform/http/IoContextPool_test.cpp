// IoContextPool: each context runs on one thread of its own, connections
// are handed out round robin, and Stop/JoinOrDetach leave a thread held in
// a handler to finish unattended while its context stays alive for it.
#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/channels/internal/IoContextPool.h"

namespace {

using namespace std::chrono_literals;
using Valdra::Common::Toolkit::Platform::InvalidOperationException;
using Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal::IoContextPool;

TEST(IoContextPoolTest, SizeIsTheCountAskedForAndZeroIsOnePerCore) {
  EXPECT_EQ(IoContextPool(3).Size(), 3u);
  EXPECT_EQ(IoContextPool(0).Size(), IoContextPool::DefaultThreads());
  // hardware_concurrency may return 0 when the count is unknown, and the max with 1 then still
  // expects one thread.
  EXPECT_EQ(IoContextPool::DefaultThreads(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(IoContextPoolTest, NextHandsOutTheContextsInTurn) {
  IoContextPool pool(3);
  std::vector<boost::asio::io_context*> handed;
  for (int i = 0; i < 7; ++i) handed.push_back(&pool.Next());
  // Seven calls on three contexts must give 0, 1, 2, 0, 1, 2, 0. Comparing addresses shows that
  // the same context comes round again, not an equal one.
  for (std::size_t i = 0; i < handed.size(); ++i) EXPECT_EQ(handed[i], &pool.At(i % 3)) << i;
}

TEST(IoContextPoolTest, EachContextRunsOnOneThreadOfItsOwn) {
  IoContextPool pool(4);
  pool.Start();
  std::mutex mutex;
  std::vector<std::set<std::thread::id>> seen(pool.Size());
  // One promise per posted handler, 4 x 20 = 80, because a promise can be set only once.
  std::vector<std::promise<void>> done(pool.Size() * 20);
  for (std::size_t i = 0; i < done.size(); ++i) {
    const std::size_t context = i % pool.Size();
    // The loop variables are captured by value, since a handler may run after its iteration has
    // ended. The rest outlives the handlers and is taken by reference.
    boost::asio::post(pool.At(context), [&, context, i] {
      {
        std::lock_guard lock(mutex);
        seen[context].insert(std::this_thread::get_id());
      }
      done[i].set_value();
    });
  }
  // Once every future is ready no handler touches the sets any more, so they are read below
  // without the mutex.
  for (auto& each : done) ASSERT_EQ(each.get_future().wait_for(5s), std::future_status::ready);
  std::set<std::thread::id> all;
  for (const auto& threads : seen) {
    EXPECT_EQ(threads.size(), 1u);
    all.insert(threads.begin(), threads.end());
  }
  // One thread per context and four distinct ids in all mean that no two contexts share a thread.
  EXPECT_EQ(all.size(), pool.Size());
  EXPECT_THROW(pool.Start(), InvalidOperationException);
  pool.Stop();
  pool.Join();
  EXPECT_EQ(pool.Running(), 0u);
}

TEST(IoContextPoolTest, JoinOrDetachLeavesAThreadHeldInAHandlerToFinishAlone) {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
  std::promise<void> finished;
  auto pool = std::make_unique<IoContextPool>(3);
  pool->Start();
  boost::asio::io_context& held = pool->At(1);
  boost::asio::post(held, [&] {
    {
      std::unique_lock lock(mutex);
      entered = true;
      changed.notify_all();
      // Waiting releases the mutex, so the test can see entered and later set open. The 20 s limit
      // lets the thread end even if the test fails early.
      changed.wait_for(lock, 20s, [&] { return open; });
    }
    // Its context is still there once the pool is gone: work may still be
    // given to it (it runs no more).
    boost::asio::post(held, [] {});
    finished.set_value();
  });
  {
    std::unique_lock lock(mutex);
    // Stop must come after the handler has begun; a context stopped earlier might never run it,
    // and no thread would be held.
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return entered; }));
  }
  pool->Stop();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(pool->JoinOrDetach(1, 5s), 1u);
  // The bound of 2 s lies well under the 5 s passed in, so a call that sat out that time would
  // fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "waited for the held thread";
  EXPECT_EQ(pool->Running(), 1u);
  pool.reset();
  {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  EXPECT_EQ(finished.get_future().wait_for(5s), std::future_status::ready);
}

TEST(IoContextPoolTest, JoinWaitsForAHandlerAndAPoolNeverStartedStopsAtOnce) {
  {
    IoContextPool idle(2);
    idle.Stop();
    idle.Join();
  }
  IoContextPool pool(2);
  pool.Start();
  std::atomic<bool> ran{false};
  std::promise<void> entered;
  boost::asio::post(pool.At(0), [&] {
    // Set before the sleep, so that Stop and Join are called while the handler is still busy.
    entered.set_value();
    std::this_thread::sleep_for(200ms);
    ran = true;
  });
  entered.get_future().wait();
  pool.Stop();
  pool.Join();
  // The flag is set only after the 200 ms sleep, so it is true here only if Join waited for the
  // handler.
  EXPECT_TRUE(ran);
  EXPECT_EQ(pool.Running(), 0u);
}

}  // namespace
