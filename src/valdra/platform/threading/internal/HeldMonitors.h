// HeldMonitors: the record of the monitors one thread holds, kept by that
// thread alone (see MonitorRegistry).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

// One monitor the calling thread holds.
struct HeldMonitor {
  const void* obj;
  std::uint64_t count;  // the thread's entries
  // The fast slot it is held through (so that its exit need not find the
  // stripe again), or null when held through the stripe's map.
  std::atomic<std::uint64_t>* slot;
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
//
// The index is in use only with more than kScan / 2 held, so a thread that
// holds at most one other monitor never needs to look at it.
struct HeldMonitors {
  static constexpr std::size_t kInline = 16;
  static constexpr std::size_t kScan = 8;
  // The fields every entry and exit reads first, next to the first entries.
  std::size_t size;
  HeldMonitor* more;  // when more than kInline: a heap array in use instead
  bool indexed;
  HeldMonitor inlineEntries[kInline];
  std::size_t moreCapacity;
  // Positions + 1 (0: empty); in use while indexed is set.
  std::uint32_t* index;
  std::size_t indexCapacity;  // a power of two, or 0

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
  // Out of line, with everything else that allocates.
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

// The calling thread's record. Constant-initialised (zero), so that it is
// reached without a guard or an initialisation call, also from other
// translation units.
extern constinit thread_local HeldMonitors heldMonitors;

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
