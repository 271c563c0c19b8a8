// IdentitySet: the identities (address and type) of the objects a
// comparison has met: those on its current path, and the pairs it has
// finished comparing equal.
//
// An open-addressing hash set with linear probing and backward-shift
// deletion: enter, leave and look-up in O(1) on average without an
// allocation per element, which matters because the comparison enters and
// leaves one identity per reference object it walks. Each slot carries the
// set's epoch, so that Clear is O(1): a set kept from a deep comparison for
// the next one does not pay for its slots again. A type is given as a
// number the caller assigns (one per type and comparison), which keeps a
// slot at 24 bytes: a deep graph has millions of them.
//
// A deep graph puts millions of identities in the set at once, far more than
// the caches hold, and objects allocated one after another are usually
// walked one after another. The hash therefore keeps neighbours together:
// the addresses of one 4 KiB block go to one run of 256 slots in address
// order, and only the block picks where that run starts. Consecutive inserts
// and erases then touch the same few cache lines instead of one random line
// each, and a run is short enough that dense blocks landing near each other
// cost few extra probes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::UnitTest::internal {

class IdentitySet {
 public:
  IdentitySet() : slots_(16) {}

  enum class Mark : std::uint8_t {
    Added,   // entered: now on the path
    OnPath,  // the object is already on the path (a cycle)
    Done,    // the pair was compared equal before
  };

  // Enter: puts the object (address, type) on the path, paired with
  // `actual`, unless it is on the path already or the pair (address, type,
  // actual) is done. A null `actual` never matches a done pair. `pairs`
  // tells how many done pairs the object has: the caller keeps that small,
  // since they share the object's probe run.
  Mark Enter(const void* address, std::uint32_t type, const void* actual, std::size_t& pairs) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    pairs = 0;
    std::size_t at = Home(address, type);
    while (Live(slots_[at])) {
      const Slot& slot = slots_[at];
      if (slot.address == address && slot.type == type) {
        if (!IsDone(slot)) return Mark::OnPath;
        if (slot.actual == actual && actual != nullptr) return Mark::Done;
        ++pairs;
      }
      at = (at + 1) & Mask();
    }
    slots_[at] = Slot{address, actual, type, epoch_ << 1};
    ++size_;
    return Mark::Added;
  }

  // Leave: takes the object off the path; with `done`, its pair is kept as
  // compared equal, otherwise forgotten.
  void Leave(const void* address, std::uint32_t type, bool done) {
    std::size_t at = Home(address, type);
    while (Live(slots_[at])) {
      Slot& slot = slots_[at];
      if (slot.address == address && slot.type == type && !IsDone(slot)) {
        if (done) {
          slot.state |= 1;
        } else {
          RemoveAt(at);
          --size_;
        }
        return;
      }
      at = (at + 1) & Mask();
    }
  }

  std::size_t Size() const noexcept { return size_; }

  // Clear: removes every identity and keeps the slots, in O(1).
  void Clear() noexcept {
    if (size_ == 0) return;
    size_ = 0;
    if (++epoch_ == kEpochs) {
      // Once in two billion clears: the old epochs could come back.
      for (Slot& slot : slots_) slot.state = 0;
      epoch_ = 1;
    }
  }

  // MemoryBytes: the bytes the slots take.
  std::size_t MemoryBytes() const noexcept { return slots_.capacity() * sizeof(Slot); }

  void Swap(IdentitySet& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(size_, other.size_);
    std::swap(epoch_, other.epoch_);
  }

 private:
  struct Slot {
    const void* address = nullptr;
    const void* actual = nullptr;
    std::uint32_t type = 0;
    std::uint32_t state = 0;  // the epoch it was entered in, times two, plus one when done
  };
  static constexpr std::uint32_t kEpochs = std::uint32_t{1} << 31;

  bool Live(const Slot& slot) const noexcept { return (slot.state >> 1) == epoch_; }
  static bool IsDone(const Slot& slot) noexcept { return (slot.state & 1) != 0; }

  std::size_t Mask() const noexcept { return slots_.size() - 1; }

  std::size_t Home(const void* address, std::uint32_t type) const noexcept {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    const std::uint64_t block = ((a >> 12) ^ (std::uint64_t{type} << 40)) * 0x9E3779B97F4A7C15ULL;
    const std::uint64_t within = (a >> 4) & 0xFF;
    return static_cast<std::size_t>((block >> 24) + within) & Mask();
  }

  // Backward-shift deletion: moves later entries of the probe run into the
  // hole so that no tombstones are needed.
  void RemoveAt(std::size_t hole) {
    std::size_t next = (hole + 1) & Mask();
    while (Live(slots_[next])) {
      const std::size_t home = Home(slots_[next].address, slots_[next].type);
      // The entry may move to the hole when its home is not in (hole, next].
      const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
      if (movable) {
        slots_[hole] = slots_[next];
        hole = next;
      }
      next = (next + 1) & Mask();
    }
    slots_[hole].state = 0;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::uint32_t oldEpoch = epoch_;
    epoch_ = 1;
    for (const Slot& slot : old) {
      if ((slot.state >> 1) != oldEpoch) continue;
      std::size_t at = Home(slot.address, slot.type);
      while (Live(slots_[at])) at = (at + 1) & Mask();
      slots_[at] = slot;
      slots_[at].state = (epoch_ << 1) | (slot.state & 1);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::uint32_t epoch_ = 1;
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
