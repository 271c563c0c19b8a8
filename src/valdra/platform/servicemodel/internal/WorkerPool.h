// WorkerPool: the threads that serve the calls of a host's sessions
// (ServiceSession), kept from one session to the next. A thread made for a
// session's first call would cost more than the call: on a loaded machine
// the scheduler lets a new thread run only after a time slice of the
// others, milliseconds. A thread idle for IdleTimeout ends; one is made
// when a task finds none idle. For the process, never destroyed (its
// threads may still be returning from a task at exit).
//
//   WorkerPool::Shared().Run([session] { session->Serve(); });
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

class WorkerPool {
 public:
  static constexpr std::chrono::seconds IdleTimeout{30};

  static WorkerPool& Shared();

  // Run: `task` on an idle thread, or on a new one when none is idle. What
  // it throws is dropped.
  void Run(std::function<void()> task);

 private:
  WorkerPool() = default;
  void Work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::size_t idle_ = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
