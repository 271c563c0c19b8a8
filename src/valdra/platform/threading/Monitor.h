// Monitor: re-entrant, per-object locks entered and exited explicitly.
//
// C++ objects carry no lock of their own, so a monitor belongs to an object's
// address: Enter(&account) and Exit(&account) lock and unlock the monitor of
// `account`, whatever its type. A monitor is created when a thread first
// enters it and freed as soon as no thread holds it or waits for it, so
// locking many short-lived objects in turn costs no memory that lasts (an
// uncontended monitor allocates nothing at all).
//
//   Monitor::Enter(&account);
//   ... // other threads entering &account wait here
//   Monitor::Exit(&account);
//
// A monitor records the thread that owns it and how many times that thread
// has entered it: the owner may enter again without blocking and must exit
// as many times before another thread gets in. Exiting a monitor that the
// calling thread does not hold throws SynchronizationLockException instead
// of corrupting the lock.
//
// Monitors are not fair: a thread that exits may enter again before a
// waiting thread wakes, which keeps a busy lock cheap.
//
// Each thread records the monitors it holds. A thread that ends while it
// holds a monitor leaves it held; no later thread counts as its owner, even
// one handed the same std::thread::id.
//
// The monitor is the address's, not the object's: an object and its first
// member share one, and so do an object and a later one built in the same
// storage. Lock a dedicated object when that matters.
//
// Most code wants the scoped form, Sundry::ThreadLock.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>

namespace Valdra::Common::Toolkit::Platform::Threading {

class VALDRA_TOOLKIT_EXPORT Monitor {
 public:
  Monitor() = delete;

  // Enter: acquires the monitor of `obj`, waiting as long as another thread
  // holds it; a thread that already holds it enters again (the count goes
  // up). Throws ArgumentNullException for a null `obj`. Cost: one
  // compare-and-swap when the monitor is free, none for a re-entry, plus the
  // wait (a short spin, then sleeping).
  static void Enter(const void* obj);

  // Exit: releases one entry of the monitor of `obj`; the last exit lets a
  // waiting thread in and frees the monitor when nobody waits. Throws
  // ArgumentNullException for a null `obj` and SynchronizationLockException
  // when the calling thread does not hold the monitor. Cost: O(1).
  static void Exit(const void* obj);

  // IsEntered: whether the calling thread holds the monitor of `obj`
  // (false for null). Cost: O(1).
  static bool IsEntered(const void* obj);

  // LiveMonitorCount: how many monitors exist right now, that is how many
  // objects some thread holds or waits for. Zero when no lock is in use.
  // Meant for diagnostics; cost O(number of registry shards).
  static std::size_t LiveMonitorCount();
};

}  // namespace Valdra::Common::Toolkit::Platform::Threading
