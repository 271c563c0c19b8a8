// MonitorRegistry: the table of live monitors behind Monitor, keyed by
// object address.
//
// Who holds what is recorded by the holder: each thread keeps the list of
// monitors it has entered, with its entry counts (HeldMonitors). A re-entry
// or a nested exit therefore touches that list only, a misused exit is
// recognised without looking at shared state, and a thread that ends
// cannot hand its monitors to a later thread that happens to get the same
// std::thread::id.
//
// The shared state only says which objects are held. It is split into
// stripes by address, each with
// - one atomic word, the stripe's fast slot: 0 when free, or the address of
//   the one object held through it. An uncontended first entry claims the
//   free slot with a single compare-and-swap and the matching exit frees it
//   with another, which allocates nothing and leaves nothing behind;
// - a mutex and a hash map for everything else: an object whose stripe's
//   slot is taken by another object, and any object a thread waits for. A
//   map node (with the waiters' condition variable) exists only while its
//   object is held through the map or waited for.
// While a stripe's map is not empty its word carries a flag that sends every
// entry and exit of that stripe through the mutex, so the slot and the map
// never disagree about an object and no wake-up is lost.
//
// Threads that wait for the object in the slot do not go to the map: they
// mark the word and sleep on the stripe's wake counter (a futex on Linux),
// and the exit that sees the mark wakes one of them, as a mutex hands over.
// A woken thread takes the slot with the mark set, so that its own exit
// wakes the next; the others sleep on. The holder's exit and its next entry
// stay single compare-and-swaps while nobody waits.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "valdra/platform/threading/internal/HeldMonitors.h"

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

class MonitorRegistry {
 public:
  // Instance: the process's registry. Initialised as a constant (no guard
  // to test on every call) and trivially destructible, so that it is never
  // destroyed and locks taken by the destructors of other static objects
  // stay valid.
  static MonitorRegistry& Instance() noexcept { return instance_; }

  MonitorRegistry(const MonitorRegistry&) = delete;
  MonitorRegistry& operator=(const MonitorRegistry&) = delete;

  // Enter and Exit: their common cases inline, for Monitor to inline.
  static void Enter(const void* obj) {
    // The common cases first, kept small: a re-entry of the most recent
    // monitor, and a first entry with at most one other held (so it cannot
    // be an older one, there is room, and no index) and the slot free.
    HeldMonitors& mine = heldMonitors;
    const std::size_t size = mine.size;
    HeldMonitor* data = mine.Data();
    if (size != 0) {
      HeldMonitor& last = data[size - 1];
      if (last.obj == obj) {
        ++last.count;
        return;
      }
      if (size > 1) return Instance().EnterGeneral(obj);
    }
    const std::uint64_t code = Encode(obj);
    Stripe& stripe = Instance().StripeFor(obj);
    std::uint64_t expected = 0;
    if (code != 0 && stripe.word.compare_exchange_strong(expected, code | kHeld, std::memory_order_acquire,
                                                         std::memory_order_relaxed)) {
      data[size] = HeldMonitor{obj, 1, &stripe.word};
      mine.size = size + 1;
      return;
    }
    Instance().EnterGeneral(obj);
  }
  // Exit: throws SynchronizationLockException when the calling thread does
  // not hold the monitor; nothing changes then.
  static void Exit(const void* obj) {
    // The common case first, kept small: the most recent monitor, nested or
    // held through its slot with nobody waiting, without the index.
    HeldMonitors& mine = heldMonitors;
    const std::size_t size = mine.size;
    if (size != 0) {
      HeldMonitor& last = mine.Data()[size - 1];
      if (last.obj == obj) {
        if (last.count != 1) {
          --last.count;
          return;
        }
        // Held through a slot, so the address fits its encoding.
        std::uint64_t expected = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(obj)) << 3) | kHeld;
        if (last.slot != nullptr && !mine.indexed &&
            last.slot->compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed)) {
          mine.size = size - 1;
          return;
        }
      }
    }
    Instance().ExitGeneral(obj);
  }
  bool IsEnteredByCurrentThread(const void* obj) const;
  std::size_t LiveCount() const;
  // WaiterCount: the threads blocked in Enter on `obj`'s monitor.
  std::size_t WaiterCount(const void* obj) const;

 private:
  constexpr MonitorRegistry() = default;

  struct Node {
    bool held = false;  // held through the map (not the fast slot)
    std::uint64_t waiters = 0;
    // A waiter has been woken and has not run yet: further exits need not
    // wake another one (each wake is a system call).
    bool wakePending = false;
    std::condition_variable released;
  };

  struct alignas(64) Stripe {
    // The fast slot: 0, or Encode(obj) | kHeld, plus kWait while a thread
    // may sleep for that object, plus kSlow while `nodes` is not empty.
    // Changed without the mutex only from 0 to a held object and back, and
    // by adding kWait, and only while kSlow is clear.
    std::atomic<std::uint64_t> word{0};
    mutable std::mutex mutex;
    // Made by the first entry that needs it (a map cannot be initialised
    // as a constant) and kept for good. Nodes do not move, so a waiter may
    // keep a reference to its node. Null counts as empty.
    std::unordered_map<const void*, Node>* nodes = nullptr;
    // Bumped by every exit that found kWait, before it wakes a sleeper.
    std::atomic<std::uint32_t> wakes{0};
    // The threads asleep on `wakes` (for WaiterCount).
    std::atomic<std::uint32_t> sleepers{0};
  };

  static constexpr std::uint64_t kHeld = 1;
  static constexpr std::uint64_t kSlow = 2;
  // Somebody may sleep on the slot's object: its exit must wake one.
  static constexpr std::uint64_t kWait = 4;
  static constexpr std::uint64_t kFlags = kHeld | kSlow | kWait;
  static constexpr std::size_t kStripeCount = 256;

  // The address in the slot's encoding, or 0 where it does not fit (its top
  // three bits set); such objects always go through the map.
  static std::uint64_t Encode(const void* obj) noexcept {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(obj));
    return (bits >> 61) != 0 ? 0 : bits << 3;
  }

  Stripe& StripeFor(const void* obj) const noexcept {
    // Objects are usually aligned, so the low bits say little: the top bits
    // of a multiplicative hash depend on every bit of the address.
    static_assert(kStripeCount == 256);
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(obj));
    return stripes_[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 56)];
  }
  // Enter and Exit beyond their common cases.
  [[gnu::noinline]] void EnterGeneral(const void* obj);
  [[gnu::noinline]] void ExitGeneral(const void* obj);
  // The entry that the fast slot could not take; true when it took the slot
  // after all, false when it holds `obj` through the map.
  bool EnterSlow(Stripe& stripe, const void* obj);
  // The entry that found the slot taken: waits while the slot holds the
  // same object; true once it took the slot, false when the map must
  // decide (another object in the slot, or kSlow).
  static bool EnterContended(Stripe& stripe, std::uint64_t code);
  void ExitSlow(Stripe& stripe, const void* obj, bool viaSlot);
  // Sleeps until an exit wakes the slot's sleepers after `seen` was read.
  static void Sleep(Stripe& stripe, std::uint32_t seen) noexcept;
  // Wakes one sleeper of the stripe's slot.
  static void WakeOne(Stripe& stripe) noexcept;

  mutable std::array<Stripe, kStripeCount> stripes_{};

  static MonitorRegistry instance_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
