#include "valdra/sundry/ThreadLock.h"

#include <utility>

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/Monitor.h"

namespace Valdra::Common::Toolkit::Sundry {

using Platform::ArgumentNullException;
using Platform::Threading::Monitor;
using Platform::Threading::SynchronizationLockException;

ThreadLock ThreadLock::Lock(const void* objLock) {
  if (objLock == nullptr) throw ArgumentNullException("objLock", "A lock needs an object to lock on.");
  // Through the core's public Monitor: the registry is the core library's
  // own, hidden from the other components' shared libraries.
  Monitor::Enter(objLock);
  return ThreadLock(objLock);
}

ThreadLock::ThreadLock(ThreadLock&& other) noexcept : objLock_(std::exchange(other.objLock_, nullptr)) {}

ThreadLock::~ThreadLock() {
  if (objLock_ == nullptr) return;
  try {
    Monitor::Exit(objLock_);
  } catch (const SynchronizationLockException&) {
    // Destroyed on a thread that does not own the monitor; see the header.
  }
}

void ThreadLock::Dispose() {
  if (objLock_ == nullptr) throw SynchronizationLockException("This lock has already been released.");
  Monitor::Exit(objLock_);
  objLock_ = nullptr;
}

}  // namespace Valdra::Common::Toolkit::Sundry
