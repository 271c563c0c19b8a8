// IdentitySet: the identities (address and type) of the objects on the
// current path of a comparison.
//
// An open-addressing hash set with linear probing and backward-shift
// deletion: insert, find and erase in O(1) on average without an allocation
// per element, which matters because the comparison inserts and erases one
// identity per reference object it walks.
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

  // Insert: adds the identity; false when it was already present.
  bool Insert(const void* address, const void* type) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    std::size_t at = Home(address, type);
    while (slots_[at].address != nullptr) {
      if (slots_[at].address == address && slots_[at].type == type) return false;
      at = (at + 1) & Mask();
    }
    slots_[at] = Slot{address, type};
    ++size_;
    return true;
  }

  // Erase: removes the identity if present.
  void Erase(const void* address, const void* type) {
    std::size_t at = Home(address, type);
    while (slots_[at].address != nullptr) {
      if (slots_[at].address == address && slots_[at].type == type) {
        RemoveAt(at);
        --size_;
        return;
      }
      at = (at + 1) & Mask();
    }
  }

  std::size_t Size() const noexcept { return size_; }

  // Clear: removes every identity and keeps the slots. O(slots) unless
  // already empty.
  void Clear() noexcept {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot = Slot{};
    size_ = 0;
  }

  // MemoryBytes: the bytes the slots take.
  std::size_t MemoryBytes() const noexcept { return slots_.capacity() * sizeof(Slot); }

  void Swap(IdentitySet& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(size_, other.size_);
  }

 private:
  struct Slot {
    const void* address = nullptr;
    const void* type = nullptr;
  };

  std::size_t Mask() const noexcept { return slots_.size() - 1; }

  std::size_t Home(const void* address, const void* type) const noexcept {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    const auto t = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type));
    const std::uint64_t block = ((a >> 12) ^ (t >> 3)) * 0x9E3779B97F4A7C15ULL;
    const std::uint64_t within = (a >> 4) & 0xFF;
    return static_cast<std::size_t>((block >> 24) + within) & Mask();
  }

  // Backward-shift deletion: moves later entries of the probe run into the
  // hole so that no tombstones are needed.
  void RemoveAt(std::size_t hole) {
    std::size_t next = (hole + 1) & Mask();
    while (slots_[next].address != nullptr) {
      const std::size_t home = Home(slots_[next].address, slots_[next].type);
      // The entry may move to the hole when its home is not in (hole, next].
      const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
      if (movable) {
        slots_[hole] = slots_[next];
        hole = next;
      }
      next = (next + 1) & Mask();
    }
    slots_[hole] = Slot{};
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.address != nullptr) Insert(slot.address, slot.type);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
