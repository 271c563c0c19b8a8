#include "valdra/platform/threading/internal/MonitorRegistry.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "valdra/platform/threading/SynchronizationLockException.h"

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

namespace {

// How often an entry looks again at a held slot before it waits.
constexpr int kSpins = 64;

inline void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

constinit MonitorRegistry MonitorRegistry::instance_;
// Never destroyed: no destructor runs, so none can run too early.
static_assert(std::is_trivially_destructible_v<MonitorRegistry>);

void MonitorRegistry::EnterGeneral(const void* obj) {
  HeldMonitors& mine = heldMonitors;
  if (HeldMonitor* entry = mine.Find(obj)) {
    ++entry->count;
    return;
  }
  mine.ReserveOne();
  Stripe& stripe = StripeFor(obj);
  const std::uint64_t code = Encode(obj);
  std::uint64_t expected = 0;
  bool viaSlot = code != 0 && stripe.word.compare_exchange_strong(expected, code | kHeld, std::memory_order_acquire,
                                                                   std::memory_order_relaxed);
  if (!viaSlot && code != 0) viaSlot = EnterContended(stripe, code);
  if (!viaSlot) viaSlot = EnterSlow(stripe, obj);
  mine.Push(HeldMonitor{obj, 1, viaSlot ? &stripe.word : nullptr});
}

bool MonitorRegistry::EnterContended(Stripe& stripe, std::uint64_t code) {
  // Held briefly by another thread: a short spin is cheaper than sleeping
  // and being woken. After a sleep the slot is taken with kWait, since
  // others may still sleep.
  std::uint64_t mark = 0;
  int spins = 0;
  while (true) {
    std::uint64_t word = stripe.word.load(std::memory_order_relaxed);
    if (word == 0) {
      if (stripe.word.compare_exchange_weak(word, code | kHeld | mark, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
        return true;
      }
      continue;
    }
    // Another object in the slot, or the map in use: the map decides.
    if ((word & ~(kHeld | kWait)) != code) {
      // A sleeper woken for nothing passes the wake on, so that none of
      // the others sleeps on after the slot's object went.
      if (mark != 0) WakeOne(stripe);
      return false;
    }
    if (spins < kSpins) {
      ++spins;
      Pause();
      continue;
    }
    // The wake counter is read before the mark is seen set: an exit that
    // clears the word afterwards bumps it, and the sleep returns at once.
    const std::uint32_t seen = stripe.wakes.load(std::memory_order_seq_cst);
    if ((word & kWait) == 0 &&
        !stripe.word.compare_exchange_strong(word, word | kWait, std::memory_order_seq_cst,
                                             std::memory_order_relaxed)) {
      continue;
    }
    if ((stripe.word.load(std::memory_order_seq_cst) & ~kSlow) != (code | kHeld | kWait)) continue;
    Sleep(stripe, seen);
    mark = kWait;
    spins = kSpins - 8;  // a woken thread spins only briefly
  }
}

void MonitorRegistry::Sleep(Stripe& stripe, std::uint32_t seen) noexcept {
  stripe.sleepers.fetch_add(1, std::memory_order_relaxed);
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&stripe.wakes), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
  stripe.wakes.wait(seen, std::memory_order_seq_cst);
#endif
  stripe.sleepers.fetch_sub(1, std::memory_order_relaxed);
}

void MonitorRegistry::WakeOne(Stripe& stripe) noexcept {
  stripe.wakes.fetch_add(1, std::memory_order_seq_cst);
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&stripe.wakes), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  stripe.wakes.notify_one();
#endif
}

bool MonitorRegistry::EnterSlow(Stripe& stripe, const void* obj) {
  const std::uint64_t code = Encode(obj);
  std::unique_lock lock(stripe.mutex);
  std::uint64_t word = stripe.word.load(std::memory_order_acquire);
  if (word == 0 && code != 0 &&
      stripe.word.compare_exchange_strong(word, code | kHeld, std::memory_order_acquire, std::memory_order_acquire)) {
    return true;  // the slot came free meanwhile
  }
  // The map decides from here on. The node first (this may throw, with
  // nothing changed yet), then the flag that sends the slot's owner through
  // the mutex; once it is set the word changes only under the mutex.
  if (stripe.nodes == nullptr) stripe.nodes = new std::unordered_map<const void*, Node>();
  Node& node = stripe.nodes->try_emplace(obj).first->second;
  word = stripe.word.load(std::memory_order_acquire);
  while ((word & kSlow) == 0 &&
         !stripe.word.compare_exchange_weak(word, word | kSlow, std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  const auto heldElsewhere = [&] {
    return node.held ||
           (code != 0 && (stripe.word.load(std::memory_order_relaxed) & ~(kSlow | kWait)) == (code | kHeld));
  };
  if (heldElsewhere()) {
    // The node cannot be erased while this thread counts as a waiter.
    ++node.waiters;
    do {
      node.released.wait(lock);
      node.wakePending = false;
    } while (heldElsewhere());
    --node.waiters;
  }
  node.held = true;
  return false;
}

void MonitorRegistry::ExitGeneral(const void* obj) {
  HeldMonitors& mine = heldMonitors;
  HeldMonitor* entry = mine.Find(obj);
  if (entry == nullptr) throw SynchronizationLockException("The calling thread does not hold the monitor of this object.");
  if (--entry->count != 0) return;
  const bool viaSlot = entry->slot != nullptr;
  mine.Remove(entry);
  Stripe& stripe = StripeFor(obj);
  if (viaSlot) {
    const std::uint64_t code = Encode(obj) | kHeld;
    std::uint64_t expected = code;
    if (stripe.word.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed)) return;
    // Somebody sleeps (or is about to): hand over to one of them.
    expected = code | kWait;
    if (stripe.word.compare_exchange_strong(expected, 0, std::memory_order_seq_cst, std::memory_order_relaxed)) {
      WakeOne(stripe);
      return;
    }
  }
  ExitSlow(stripe, obj, viaSlot);
}

void MonitorRegistry::ExitSlow(Stripe& stripe, const void* obj, bool viaSlot) {
  bool wake = false;
  {
    std::lock_guard lock(stripe.mutex);
    // The flag is set (or the exit would not be here), so only this mutex
    // changes the word, apart from sleepers adding kWait; the exchange
    // keeps a mark added meanwhile from being lost.
    if (viaSlot) wake = (stripe.word.exchange(kSlow, std::memory_order_seq_cst) & kWait) != 0;
    // The map exists: the flag is set only once it does.
    auto& nodes = *stripe.nodes;
    const auto found = nodes.find(obj);
    if (found != nodes.end()) {
      Node& node = found->second;
      node.held = false;
      if (node.waiters != 0) {
        if (!node.wakePending) {
          node.wakePending = true;
          node.released.notify_one();
        }
      } else {
        nodes.erase(found);
      }
    }
    if (nodes.empty()) {
      stripe.word.fetch_and(~kSlow, std::memory_order_release);
    }
  }
  // The sleepers see the slot taken over by the map and go there.
  if (wake) WakeOne(stripe);
}

bool MonitorRegistry::IsEnteredByCurrentThread(const void* obj) const { return heldMonitors.Find(obj) != nullptr; }

std::size_t MonitorRegistry::LiveCount() const {
  std::size_t count = 0;
  for (const Stripe& stripe : stripes_) {
    std::lock_guard lock(stripe.mutex);
    if (stripe.nodes != nullptr) count += stripe.nodes->size();
    const std::uint64_t word = stripe.word.load(std::memory_order_acquire);
    if ((word & kHeld) != 0) {
      const auto* inSlot = reinterpret_cast<const void*>(static_cast<std::uintptr_t>((word & ~kFlags) >> 3));
      if (stripe.nodes == nullptr || !stripe.nodes->contains(inSlot)) ++count;
    }
  }
  return count;
}

std::size_t MonitorRegistry::WaiterCount(const void* obj) const {
  Stripe& stripe = StripeFor(obj);
  std::lock_guard lock(stripe.mutex);
  std::size_t count = 0;
  if (stripe.nodes != nullptr) {
    const auto found = stripe.nodes->find(obj);
    if (found != stripe.nodes->end()) count = static_cast<std::size_t>(found->second.waiters);
  }
  const std::uint64_t code = Encode(obj);
  if (code != 0 && (stripe.word.load(std::memory_order_acquire) & ~kFlags) == code) {
    count += stripe.sleepers.load(std::memory_order_acquire);
  }
  return count;
}

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
