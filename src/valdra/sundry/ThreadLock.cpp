#include "valdra/sundry/ThreadLock.h"

#include <utility>

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/internal/MonitorRegistry.h"

namespace Valdra::Common::Toolkit::Sundry {

using Platform::ArgumentNullException;
using Platform::Threading::internal::MonitorRegistry;
using Platform::Threading::SynchronizationLockException;

ThreadLock ThreadLock::Lock(const void* objLock) {
  if (objLock == nullptr) throw ArgumentNullException("objLock", "A lock needs an object to lock on.");
  // Straight to the registry: the object is known not to be null.
  MonitorRegistry::Instance().Enter(objLock);
  return ThreadLock(objLock);
}

ThreadLock::ThreadLock(ThreadLock&& other) noexcept : objLock_(std::exchange(other.objLock_, nullptr)) {}

ThreadLock::~ThreadLock() {
  if (objLock_ == nullptr) return;
  try {
    MonitorRegistry::Instance().Exit(objLock_);
  } catch (const SynchronizationLockException&) {
    // Destroyed on a thread that does not own the monitor; see the header.
  }
}

void ThreadLock::Dispose() {
  if (objLock_ == nullptr) throw SynchronizationLockException("This lock has already been released.");
  MonitorRegistry::Instance().Exit(objLock_);
  objLock_ = nullptr;
}

}  // namespace Valdra::Common::Toolkit::Sundry
