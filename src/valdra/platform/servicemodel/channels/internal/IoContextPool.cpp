/*
 * Runs one thread per io_context and keeps everything those threads touch in a Shared block that
 * each of them co-owns. A thread leaving run() lowers the running count and sets its returned flag
 * under the mutex, then signals ended; the waiting methods rely on this to tell which threads can
 * be joined. Ending the pool takes Stop, or Finish for a gentler end, followed by a join.
 */
#include "valdra/platform/servicemodel/channels/internal/IoContextPool.h"

#include <algorithm>

#include "valdra/platform/InvalidOperationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

std::size_t IoContextPool::DefaultThreads() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

// contexts_ refers to the vector inside shared_, so shared_ has to be declared, and thereby
// initialised, before it.
IoContextPool::IoContextPool(std::size_t threads) : shared_(std::make_shared<Shared>()), contexts_(shared_->contexts) {
  const std::size_t count = threads != 0 ? threads : DefaultThreads();
  shared_->contexts.reserve(count);
  shared_->work.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // One thread runs each context: the hint lets Asio drop the locking
    // that several threads on one context would need.
    shared_->contexts.push_back(std::make_unique<boost::asio::io_context>(1));
    // The guard keeps run() from returning while the context has nothing to do.
    shared_->work.push_back(boost::asio::make_work_guard(*shared_->contexts.back()));
  }
}

IoContextPool::~IoContextPool() {
  // Stop goes first: the work guards would otherwise keep idle threads in run() and the wait below
  // would use up its second.
  Stop();
  JoinOrDetach(0, std::chrono::seconds(1));
}

void IoContextPool::Start() {
  if (!threads_.empty()) throw InvalidOperationException("The I/O thread pool has been started before.");
  {
    std::lock_guard lock(shared_->mutex);
    // The count is set before any thread exists, so that a thread which returns at once lowers a
    // complete count.
    shared_->running = shared_->contexts.size();
    shared_->returned.assign(shared_->contexts.size(), false);
  }
  threads_.reserve(shared_->contexts.size());
  for (std::size_t i = 0; i < shared_->contexts.size(); ++i) {
    // The lambda copies the shared pointer and not this, since a detached thread may still run
    // after the pool is gone.
    threads_.emplace_back([shared = shared_, i] {
      shared->contexts[i]->run();
      {
        std::lock_guard lock(shared->mutex);
        --shared->running;
        shared->returned[i] = true;
      }
      shared->ended.notify_all();
    });
  }
}

boost::asio::io_context& IoContextPool::Next() noexcept {
  // With three contexts the calls yield 0, 1, 2, 0 and so on. Relaxed order is enough, as the
  // counter guards no other data.
  return *contexts_[next_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

bool IoContextPool::OnPoolThread() const noexcept {
  for (const auto& context : contexts_) {
    if (context->get_executor().running_in_this_thread()) return true;
  }
  return false;
}

void IoContextPool::Finish() noexcept {
  for (auto& work : shared_->work) work.reset();
}

bool IoContextPool::AwaitReturns(std::size_t running, std::chrono::milliseconds wait) const noexcept {
  std::unique_lock lock(shared_->mutex);
  return shared_->ended.wait_for(lock, wait, [&] { return shared_->running <= running; });
}

void IoContextPool::Stop() noexcept {
  for (auto& context : shared_->contexts) context->stop();
}

void IoContextPool::Join() noexcept {
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

std::size_t IoContextPool::JoinOrDetach(std::size_t inHandlers, std::chrono::milliseconds wait) noexcept {
  if (threads_.empty()) return 0;
  {
    std::unique_lock lock(shared_->mutex);
    // The result of the wait is not needed: after a timeout the flags below still tell, thread by
    // thread, which ones to join.
    shared_->ended.wait_for(lock, wait, [&] { return shared_->running <= inHandlers; });
  }
  // A thread that has returned from run() is past the only code that could
  // keep it long: joining it waits no more than its exit.
  std::size_t detached = 0;
  for (std::size_t i = 0; i < threads_.size(); ++i) {
    if (!threads_[i].joinable()) continue;
    bool returned;
    {
      std::lock_guard lock(shared_->mutex);
      returned = shared_->returned[i];
    }
    if (returned) {
      threads_[i].join();
    } else {
      threads_[i].detach();
      ++detached;
    }
  }
  threads_.clear();
  return detached;
}

std::size_t IoContextPool::Running() const noexcept {
  std::lock_guard lock(shared_->mutex);
  return shared_->running;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
