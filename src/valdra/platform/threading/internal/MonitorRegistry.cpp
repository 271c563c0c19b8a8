#include "valdra/platform/threading/internal/MonitorRegistry.h"

#include <algorithm>
#include <memory>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
//
// Find looks at the most recent entries first, which is where a re-entry
// and a nested exit find theirs. A thread that holds more than kScan
// monitors also keeps an index (open addressing, object to position), so
// that an entry or an out-of-order exit costs the same with a hundred held
// as with one.
struct HeldMonitors {
  static constexpr std::size_t kInline = 16;
  static constexpr std::size_t kScan = 8;
  HeldMonitor inlineEntries[kInline];
  std::size_t size;
  HeldMonitor* more;  // when more than kInline: a heap array in use instead
  std::size_t moreCapacity;
  // Positions + 1 (0: empty); in use while indexed is set.
  std::uint32_t* index;
  std::size_t indexCapacity;  // a power of two, or 0
  bool indexed;

  HeldMonitor* Data() noexcept { return more != nullptr ? more : inlineEntries; }
  std::size_t Capacity() const noexcept { return more != nullptr ? moreCapacity : kInline; }

  static std::size_t Hash(const void* obj) noexcept {
    auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(obj));
    bits ^= bits >> 29;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32);
  }

  HeldMonitor* Find(const void* obj) noexcept {
    HeldMonitor* data = Data();
    const std::size_t scan = size < kScan ? size : kScan;
    for (std::size_t i = size; i != size - scan; --i) {
      if (data[i - 1].obj == obj) return &data[i - 1];
    }
    if (!indexed) return nullptr;
    const std::uint32_t* slot = IndexSlot(obj);
    return *slot == 0 ? nullptr : &data[*slot - 1];
  }

  // The index slot of `obj`, or the empty slot where it would go.
  std::uint32_t* IndexSlot(const void* obj) noexcept {
    const HeldMonitor* data = Data();
    const std::size_t mask = indexCapacity - 1;
    std::size_t at = Hash(obj) & mask;
    while (index[at] != 0 && data[index[at] - 1].obj != obj) at = (at + 1) & mask;
    return &index[at];
  }

  // Room for one more, before anything is entered: may throw bad_alloc.
  void ReserveOne();

  void Push(const HeldMonitor& entry) noexcept {
    Data()[size++] = entry;
    if (indexed) *IndexSlot(entry.obj) = static_cast<std::uint32_t>(size);
  }
  void Remove(HeldMonitor* entry) noexcept {
    // Usually the last entry: then nothing moves (copying it onto itself
    // would also read back the fields just written, which stalls).
    HeldMonitor* last = Data() + (size - 1);
    if (indexed) {
      EraseIndex(entry->obj);
      if (entry != last) *IndexSlot(last->obj) = static_cast<std::uint32_t>(entry - Data() + 1);
    }
    --size;
    if (entry != last) *entry = *last;
    // Few held again: the scan alone finds them.
    if (indexed && size <= kScan / 2) indexed = false;
  }

  // Backward-shift deletion, so that no tombstones are needed.
  void EraseIndex(const void* obj) noexcept {
    const HeldMonitor* data = Data();
    const std::size_t mask = indexCapacity - 1;
    std::size_t hole = static_cast<std::size_t>(IndexSlot(obj) - index);
    std::size_t next = (hole + 1) & mask;
    while (index[next] != 0) {
      const std::size_t home = Hash(data[index[next] - 1].obj) & mask;
      const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
      if (movable) {
        index[hole] = index[next];
        hole = next;
      }
      next = (next + 1) & mask;
    }
    index[hole] = 0;
  }

  // Builds the index over the entries for at least `count` of them.
  void BuildIndex(std::size_t count);
};

thread_local HeldMonitors held;

// How often an entry looks again at a held slot before it waits.
constexpr int kSpins = 64;

inline void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Frees the heap arrays of a thread that held many monitors at once when
// the thread ends.
struct HeldMonitorsOwner {
  ~HeldMonitorsOwner() {
    delete[] held.index;
    held.index = nullptr;
    held.indexCapacity = 0;
    held.indexed = false;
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

void RegisterOwner() {
  thread_local HeldMonitorsOwner owner;  // registers the clean-up at thread end
  (void)owner;
}

void HeldMonitors::ReserveOne() {
  if (size >= kScan && (!indexed || (size + 1) * 2 > indexCapacity)) BuildIndex(size + 1);
  if (size < Capacity()) return;
  const std::size_t capacity = Capacity() * 2;
  auto grown = std::make_unique<HeldMonitor[]>(capacity);
  std::copy(Data(), Data() + size, grown.get());
  if (more == nullptr) RegisterOwner();
  delete[] more;
  more = grown.release();
  moreCapacity = capacity;
}

void HeldMonitors::BuildIndex(std::size_t count) {
  std::size_t capacity = 64;
  while (capacity < count * 4) capacity *= 2;
  if (capacity != indexCapacity) {
    auto fresh = std::make_unique<std::uint32_t[]>(capacity);
    if (index == nullptr) RegisterOwner();
    delete[] index;
    index = fresh.release();
    indexCapacity = capacity;
  }
  std::fill(index, index + indexCapacity, 0u);
  indexed = true;
  for (std::size_t i = 0; i < size; ++i) *IndexSlot(Data()[i].obj) = static_cast<std::uint32_t>(i + 1);
}

}  // namespace

MonitorRegistry* MonitorRegistry::Create() { return new MonitorRegistry(); }

void MonitorRegistry::Enter(const void* obj) {
  // The common cases first, kept small: a re-entry of the most recent
  // monitor, and a first entry with few held and the slot free.
  HeldMonitors& mine = held;
  const std::size_t size = mine.size;
  if (mine.more == nullptr && size < HeldMonitors::kScan && !mine.indexed) {
    HeldMonitor* data = mine.inlineEntries;
    if (size != 0 && data[size - 1].obj == obj) {
      ++data[size - 1].count;
      return;
    }
    if (size > 1) return EnterGeneral(obj);  // perhaps an older one
    const std::uint64_t code = Encode(obj);
    std::uint64_t expected = 0;
    Stripe& stripe = StripeFor(obj);
    if (code != 0 && stripe.word.compare_exchange_strong(expected, code | kHeld, std::memory_order_acquire,
                                                         std::memory_order_relaxed)) {
      data[size] = HeldMonitor{obj, 1, true};
      mine.size = size + 1;
      return;
    }
  }
  EnterGeneral(obj);
}

void MonitorRegistry::EnterGeneral(const void* obj) {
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
  if (!viaSlot && code != 0) viaSlot = EnterContended(stripe, code);
  if (!viaSlot) viaSlot = EnterSlow(stripe, obj);
  mine.Push(HeldMonitor{obj, 1, viaSlot});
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
  Node& node = stripe.nodes.try_emplace(obj).first->second;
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

void MonitorRegistry::Exit(const void* obj) {
  // The common case first, kept small: the most recent monitor, without
  // the index.
  HeldMonitors& mine = held;
  const std::size_t size = mine.size;
  if (size != 0 && !mine.indexed) {
    HeldMonitor& last = mine.Data()[size - 1];
    if (last.obj == obj) {
      if (--last.count != 0) return;
      if (last.viaSlot) {
        std::uint64_t expected = Encode(obj) | kHeld;
        if (StripeFor(obj).word.compare_exchange_strong(expected, 0, std::memory_order_release,
                                                        std::memory_order_relaxed)) {
          mine.size = size - 1;
          return;
        }
      }
      ++last.count;  // the general path takes it from here
    }
  }
  ExitGeneral(obj);
}

void MonitorRegistry::ExitGeneral(const void* obj) {
  HeldMonitors& mine = held;
  HeldMonitor* entry = mine.Find(obj);
  if (entry == nullptr) throw SynchronizationLockException("The calling thread does not hold the monitor of this object.");
  if (--entry->count != 0) return;
  const bool viaSlot = entry->viaSlot;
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
      stripe.word.fetch_and(~kSlow, std::memory_order_release);
    }
  }
  // The sleepers see the slot taken over by the map and go there.
  if (wake) WakeOne(stripe);
}

bool MonitorRegistry::IsEnteredByCurrentThread(const void* obj) const { return held.Find(obj) != nullptr; }

std::size_t MonitorRegistry::LiveCount() const {
  std::size_t count = 0;
  for (const Stripe& stripe : stripes_) {
    std::lock_guard lock(stripe.mutex);
    count += stripe.nodes.size();
    const std::uint64_t word = stripe.word.load(std::memory_order_acquire);
    if ((word & kHeld) != 0) {
      const auto* inSlot = reinterpret_cast<const void*>(static_cast<std::uintptr_t>((word & ~kFlags) >> 3));
      if (stripe.nodes.find(inSlot) == stripe.nodes.end()) ++count;
    }
  }
  return count;
}

std::size_t MonitorRegistry::WaiterCount(const void* obj) const {
  Stripe& stripe = StripeFor(obj);
  std::lock_guard lock(stripe.mutex);
  const auto found = stripe.nodes.find(obj);
  std::size_t count = found == stripe.nodes.end() ? 0 : static_cast<std::size_t>(found->second.waiters);
  const std::uint64_t code = Encode(obj);
  if (code != 0 && (stripe.word.load(std::memory_order_acquire) & ~kFlags) == code) {
    count += stripe.sleepers.load(std::memory_order_acquire);
  }
  return count;
}

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
