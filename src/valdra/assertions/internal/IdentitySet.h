// IdentitySet: the identities (address and type) of the objects on the
// current path of a comparison.
//
// An open-addressing hash set with linear probing and backward-shift
// deletion: insert, find and erase in O(1) on average without an allocation
// per element, which matters because the comparison inserts and erases one
// identity per reference object it walks.
#pragma once

#include <cstddef>
#include <cstdint>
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

 private:
  struct Slot {
    const void* address = nullptr;
    const void* type = nullptr;
  };

  std::size_t Mask() const noexcept { return slots_.size() - 1; }

  std::size_t Home(const void* address, const void* type) const noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const auto t = reinterpret_cast<std::uintptr_t>(type);
    std::uint64_t h = (static_cast<std::uint64_t>(a) ^ (static_cast<std::uint64_t>(t) >> 3)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h >> 32) & Mask();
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
