// IoContextPool: the threads of a listener, each running an io_context of
// its own, and the choice of the context a new connection lives on.
//
//   IoContextPool pool(0);                 // one thread per core
//   pool.Start();
//   tcp::socket socket(pool.Next());       // this connection's thread, round robin
//   ...
//   pool.Stop();                           // every run() returns soon
//   pool.Join();                           // waits for the threads
//
// Why one context per thread rather than many threads on one context: a
// connection's handlers then always run on the thread that owns its
// socket, with no hand-over between threads for each read and write and
// no contention on one reactor; on a single context with many threads a
// kept-alive call bounces between threads at every step, which at low
// concurrency costs several times the call itself. The price: a handler
// that blocks holds up the other connections of its thread (not those of
// the other threads) until it returns.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class IoContextPool {
 public:
  // DefaultThreads: what 0 means: one thread per core.
  static std::size_t DefaultThreads() noexcept;

  // A pool of `threads` contexts and threads (0: DefaultThreads()); none
  // runs before Start.
  explicit IoContextPool(std::size_t threads);
  // Stops, and joins the threads that return within a second (detaching,
  // as JoinOrDetach, one held in a handler longer).
  ~IoContextPool();
  IoContextPool(const IoContextPool&) = delete;
  IoContextPool& operator=(const IoContextPool&) = delete;

  // Start: one thread per context runs it until Stop (an idle context
  // keeps running). InvalidOperationException when started before.
  void Start();
  // Next: the context for the next connection, round robin; any thread.
  boost::asio::io_context& Next() noexcept;
  // At: context `index` (< Size()).
  boost::asio::io_context& At(std::size_t index) noexcept { return *contexts_[index]; }
  std::size_t Size() const noexcept { return contexts_.size(); }
  // Share: `context` (one of the pool's), kept alive as long as the
  // pointer is, for a connection that may be held past the pool's end.
  std::shared_ptr<boost::asio::io_context> Share(boost::asio::io_context& context) const noexcept {
    return {shared_, &context};
  }
  // OnPoolThread: whether the calling thread runs one of the contexts.
  bool OnPoolThread() const noexcept;

  // Finish: the contexts no longer wait for work: each run() returns once
  // its context has no handler or operation left. Idempotent.
  void Finish() noexcept;
  // AwaitReturns: waits until at most `running` threads have not returned
  // from run(), or `wait` has passed; whether they have.
  bool AwaitReturns(std::size_t running, std::chrono::milliseconds wait) const noexcept;
  // Stop: every context stops; its thread returns from run() once the
  // handler it is in (if any) returns. Any thread; idempotent.
  void Stop() noexcept;
  // Join: waits for every thread to return from run() and joins it (a
  // handler in user code is waited for, however long). Call Stop first.
  void Join() noexcept;
  // JoinOrDetach: as Join, but a thread still inside a handler is not
  // waited for: once at most `inHandlers` threads still run (or `wait` has
  // passed), those are detached, and keep the pool's contexts alive until
  // they return; the rest are joined. Returns how many were detached.
  std::size_t JoinOrDetach(std::size_t inHandlers, std::chrono::milliseconds wait) noexcept;
  // Running: the number of threads that have not returned from run().
  std::size_t Running() const noexcept;

 private:
  // Shared with the threads, so that a detached thread outlives the pool
  // safely.
  struct Shared {
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    mutable std::mutex mutex;
    std::condition_variable ended;
    std::vector<bool> returned;  // per thread: its run() returned
    std::size_t running = 0;
  };

  std::shared_ptr<Shared> shared_;
  const std::vector<std::unique_ptr<boost::asio::io_context>>& contexts_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
