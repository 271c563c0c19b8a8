#include "valdra/sundry/ThreadLock.h"

#include "valdra/platform/ArgumentNullException.h"

namespace Valdra::Common::Toolkit::Sundry {

void ThreadLock::ThrowNullLock() {
  throw Platform::ArgumentNullException("objLock", "A lock needs an object to lock on.");
}

void ThreadLock::Release(const void* objLock) noexcept {
  try {
    Platform::Threading::Monitor::Exit(objLock);
  } catch (const Platform::Threading::SynchronizationLockException&) {
    // Destroyed on a thread that does not own the monitor; see the header.
  }
}

void ThreadLock::Dispose() {
  if (objLock_ == nullptr) throw Platform::Threading::SynchronizationLockException("This lock has already been released.");
  Platform::Threading::Monitor::Exit(objLock_);
  objLock_ = nullptr;
}

}  // namespace Valdra::Common::Toolkit::Sundry
