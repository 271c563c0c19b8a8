#include "valdra/platform/servicemodel/internal/WorkerPool.h"

#include <thread>
#include <utility>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

WorkerPool& WorkerPool::Shared() {
  static WorkerPool* const pool = new WorkerPool;
  return *pool;
}

void WorkerPool::Run(std::function<void()> task) {
  bool spawn;
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A thread woken but not yet running still counts as idle: one more
    // task than idle threads needs a thread of its own.
    spawn = idle_ < tasks_.size();
  }
  if (spawn) {
    std::thread([this] { Work(); }).detach();
  } else {
    ready_.notify_one();
  }
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    const bool woken = ready_.wait_for(lock, IdleTimeout, [this] { return !tasks_.empty(); });
    --idle_;
    if (!woken) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
    }
    task = nullptr;  // what it holds goes before the thread waits again
    lock.lock();
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
