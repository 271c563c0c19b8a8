#include "valdra/platform/threading/internal/MonitorRegistry.h"

#include <algorithm>
#include <memory>

#include "valdra/platform/threading/SynchronizationLockException.h"

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

namespace {

// One monitor the calling thread holds.
struct HeldMonitor {
  const void* obj;
  std::uint64_t count;  // the thread's entries
  bool viaSlot;         // held through its stripe's fast slot, not the map
};

// The monitors one thread holds, most recent last. Trivially constructible
// and destructible, so that it needs no guard and stays usable while the
// thread's other thread-local objects (or, on the main thread, the static
// objects) are destroyed; a thread rarely holds more than a few monitors, so
// the first ones live inline.
struct HeldMonitors {
  static constexpr std::size_t kInline = 16;
  HeldMonitor inlineEntries[kInline];
  std::size_t size;
  HeldMonitor* more;  // when more than kInline: a heap array in use instead
  std::size_t moreCapacity;

  HeldMonitor* Data() noexcept { return more != nullptr ? more : inlineEntries; }
  std::size_t Capacity() const noexcept { return more != nullptr ? moreCapacity : kInline; }

  HeldMonitor* Find(const void* obj) noexcept {
    HeldMonitor* data = Data();
    for (std::size_t i = size; i != 0; --i) {
      if (data[i - 1].obj == obj) return &data[i - 1];
    }
    return nullptr;
  }

  // Room for one more, before anything is entered: may throw bad_alloc.
  void ReserveOne();

  void Push(const HeldMonitor& entry) noexcept { Data()[size++] = entry; }
  void Remove(HeldMonitor* entry) noexcept {
    // Usually the last entry: then nothing moves (copying it onto itself
    // would also read back the fields just written, which stalls).
    HeldMonitor* last = Data() + --size;
    if (entry != last) *entry = *last;
  }
};

thread_local HeldMonitors held;

// How often an entry looks again at a held slot before it waits.
constexpr int kSpins = 64;

inline void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Frees the heap array of a thread that held many monitors at once when the
// thread ends.
struct HeldMonitorsOwner {
  ~HeldMonitorsOwner() {
    if (held.more == nullptr) return;
    const std::size_t keep = std::min(held.size, HeldMonitors::kInline);
    // Monitors still held when the thread ends stay held; only their
    // records go, and the inline ones are kept for any later use here.
    std::copy(held.more, held.more + keep, held.inlineEntries);
    delete[] held.more;
    held.more = nullptr;
    held.size = keep;
  }
};

void HeldMonitors::ReserveOne() {
  if (size < Capacity()) return;
  const std::size_t capacity = Capacity() * 2;
  auto grown = std::make_unique<HeldMonitor[]>(capacity);
  std::copy(Data(), Data() + size, grown.get());
  if (more == nullptr) {
    thread_local HeldMonitorsOwner owner;  // registers the clean-up at thread end
    (void)owner;
  }
  delete[] more;
  more = grown.release();
  moreCapacity = capacity;
}

}  // namespace

void MonitorRegistry::Enter(const void* obj) {
  HeldMonitors& mine = held;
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
  // Held briefly by another thread: a short spin is cheaper than sleeping
  // and being woken, as long as nobody sleeps on the stripe yet.
  for (int spin = 0; !viaSlot && code != 0 && spin < kSpins && (expected & kSlow) == 0; ++spin) {
    Pause();
    expected = stripe.word.load(std::memory_order_relaxed);
    if (expected == 0) {
      viaSlot = stripe.word.compare_exchange_weak(expected, code | kHeld, std::memory_order_acquire,
                                                  std::memory_order_relaxed);
    }
  }
  if (!viaSlot) viaSlot = EnterSlow(stripe, obj);
  mine.Push(HeldMonitor{obj, 1, viaSlot});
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
  Node& node = stripe.nodes.try_emplace(obj).first->second;
  word = stripe.word.load(std::memory_order_acquire);
  while ((word & kSlow) == 0 &&
         !stripe.word.compare_exchange_weak(word, word | kSlow, std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  const auto heldElsewhere = [&] {
    return node.held || (code != 0 && (stripe.word.load(std::memory_order_relaxed) & ~kSlow) == (code | kHeld));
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

void MonitorRegistry::Exit(const void* obj) {
  HeldMonitors& mine = held;
  HeldMonitor* entry = mine.Find(obj);
  if (entry == nullptr) throw SynchronizationLockException("The calling thread does not hold the monitor of this object.");
  if (--entry->count != 0) return;
  const bool viaSlot = entry->viaSlot;
  mine.Remove(entry);
  Stripe& stripe = StripeFor(obj);
  if (viaSlot) {
    std::uint64_t expected = Encode(obj) | kHeld;
    if (stripe.word.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed)) return;
  }
  ExitSlow(stripe, obj, viaSlot);
}

void MonitorRegistry::ExitSlow(Stripe& stripe, const void* obj, bool viaSlot) {
  std::lock_guard lock(stripe.mutex);
  // The flag is set (or the exit would not be here), so only this mutex
  // changes the word.
  if (viaSlot) stripe.word.store(kSlow, std::memory_order_release);
  const auto found = stripe.nodes.find(obj);
  if (found != stripe.nodes.end()) {
    Node& node = found->second;
    node.held = false;
    if (node.waiters != 0) {
      if (!node.wakePending) {
        node.wakePending = true;
        node.released.notify_one();
      }
    } else {
      stripe.nodes.erase(found);
    }
  }
  if (stripe.nodes.empty()) {
    stripe.word.store(stripe.word.load(std::memory_order_relaxed) & ~kSlow, std::memory_order_release);
  }
}

bool MonitorRegistry::IsEnteredByCurrentThread(const void* obj) const { return held.Find(obj) != nullptr; }

std::size_t MonitorRegistry::LiveCount() const {
  std::size_t count = 0;
  for (const Stripe& stripe : stripes_) {
    std::lock_guard lock(stripe.mutex);
    count += stripe.nodes.size();
    const std::uint64_t word = stripe.word.load(std::memory_order_acquire);
    if ((word & kHeld) != 0) {
      const auto* inSlot = reinterpret_cast<const void*>(static_cast<std::uintptr_t>((word & ~(kHeld | kSlow)) >> 2));
      if (stripe.nodes.find(inSlot) == stripe.nodes.end()) ++count;
    }
  }
  return count;
}

std::size_t MonitorRegistry::WaiterCount(const void* obj) const {
  Stripe& stripe = StripeFor(obj);
  std::lock_guard lock(stripe.mutex);
  const auto found = stripe.nodes.find(obj);
  return found == stripe.nodes.end() ? 0 : static_cast<std::size_t>(found->second.waiters);
}

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
