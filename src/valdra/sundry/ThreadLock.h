// ThreadLock: holds the monitor of a lock object for the extent of a scope.
//
// Lock enters the monitor of an object (by address, see
// Platform::Threading::Monitor) and returns a guard; Dispose, or the guard's
// destructor when Dispose was not called, exits it. Leaving the scope by an
// exception therefore releases the lock too.
//
//   {
//     auto guard = ThreadLock::Lock(&accounts);
//     accounts.Transfer(from, to, amount);
//   }  // released here
//
// The monitor is re-entrant: a thread holding `&accounts` may take
// ThreadLock::Lock(&accounts) again in a nested scope without blocking, and
// another thread gets in once every guard has been released. Guards on
// different objects are independent.
//
// Any object can be locked by its address: Lock(&object), or
// Lock(pointer.get()) for an object held by a smart pointer. The lock is not
// fair: a thread that releases may take it again before a waiter wakes.
//
// A guard is released once, on the thread that took it. A second Dispose,
// or a Dispose on a thread that does not hold the monitor, throws
// SynchronizationLockException and changes nothing. The guard is move-only;
// a moved-from guard holds nothing, and disposing it throws likewise.
#pragma once

#include "valdra/ToolkitExport.h"

#include <utility>

#include "valdra/platform/threading/Monitor.h"
#include "valdra/platform/threading/SynchronizationLockException.h"

namespace Valdra::Common::Toolkit::Sundry {

class VALDRA_TOOLKIT_EXPORT ThreadLock {
 public:
  // Lock: enters the monitor of `objLock`, waiting while another thread
  // holds it, and returns the guard that holds it. Throws
  // ArgumentNullException (parameter "objLock") for a null object. Cost:
  // one compare-and-swap when the object is free, none when the thread
  // already holds it, plus the wait.
  // Inline, like the guard's destructor, so that a lock and its release
  // each cost one call.
  [[nodiscard]] static ThreadLock Lock(const void* objLock) {
    if (objLock == nullptr) [[unlikely]] ThrowNullLock();
    Platform::Threading::Monitor::Enter(objLock);
    return ThreadLock(objLock);
  }

  ThreadLock(ThreadLock&& other) noexcept : objLock_(std::exchange(other.objLock_, nullptr)) {}
  ThreadLock& operator=(ThreadLock&&) = delete;
  ThreadLock(const ThreadLock&) = delete;
  ThreadLock& operator=(const ThreadLock&) = delete;

  // Exits the monitor if the guard still holds it. A guard destroyed on a
  // thread that does not hold the monitor cannot report that from a
  // destructor and leaves the monitor with its owner; call Dispose to see
  // the error.
  ~ThreadLock() {
    if (objLock_ != nullptr) Release(objLock_);
  }

  // Dispose: exits the monitor of the held object once. Throws
  // SynchronizationLockException when the guard was already released or
  // moved from, or when the calling thread does not hold the monitor; the
  // guard keeps its lock then. Cost: O(1).
  void Dispose();

 private:
  explicit ThreadLock(const void* objLock) noexcept : objLock_(objLock) {}
  [[noreturn, gnu::noinline, gnu::cold]] static void ThrowNullLock();
  // Exits the monitor for the destructor, which cannot report a misuse.
  static void Release(const void* objLock) noexcept;

  const void* objLock_;  // null once released or moved from
};

}  // namespace Valdra::Common::Toolkit::Sundry
