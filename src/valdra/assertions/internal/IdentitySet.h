// IdentitySet: the identities (address and type) of the objects a
// comparison has met: those on its current path, and the pairs it has
// finished comparing equal.
//
// Each identity that enters gets an entry, numbered in the order of
// entering, that holds its state (on the path, done); a hash table from
// the address to the entry finds it again. The entries are written and
// rewritten in order (a deep path unwinds them in reverse), while the table
// is reached at random, and most objects are met once: so an AddressFilter
// tells first whether the address was met before at all, and only then are
// the entries not yet in the table put there and the table looked at. A
// list or a tree compared once never reaches the table. Leaving with the
// pair done only writes the entry's state; leaving without it takes the
// identity out of the table (when it is there), and drops its entry when
// that is the last one.
//
// The table is open-addressing with linear probing and backward-shift
// deletion: enter, leave and look-up in O(1) on average without an
// allocation per element, which matters because the comparison enters one
// identity per reference object it walks. Each slot carries the set's
// epoch, so that Clear is O(1): a set kept from a deep comparison for the
// next one does not pay for its slots again. A slot is 16 bytes: a deep
// graph has millions of them.
//
// A deep graph puts millions of identities in the set at once, far more than
// the caches hold, and objects allocated one after another are usually
// walked one after another. The hash therefore keeps neighbours together:
// the addresses of one 4 KiB block go to one run of 256 slots in address
// order, and only the block picks where that run starts. Consecutive inserts
// then touch the same few cache lines instead of one random line each, and a
// run is short enough that dense blocks landing near each other cost few
// extra probes. The type is not hashed: objects of different types at one
// address (an object and its first member) are rare and only share a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "valdra/assertions/internal/AddressFilter.h"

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
  // since they share the object's probe run. When added, `entry` is the
  // number to leave it by.
  Mark Enter(const void* address, std::uint32_t type, const void* actual, std::size_t& pairs, std::uint32_t& entry) {
    pairs = 0;
    entry = static_cast<std::uint32_t>(entries_.size());
    if (!seen_.TestAndSet(address)) {
      entries_.push_back(Entry{address, actual, type, State::OnPath});
      return Mark::Added;
    }
    Index();
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    std::size_t at = Home(address);
    while (slots_[at].epoch == epoch_) {
      const Slot& slot = slots_[at];
      if (slot.address == address) {
        const Entry& found = entries_[slot.entry];
        if (found.type == type) {
          if (found.state == State::OnPath) return Mark::OnPath;
          if (found.actual == actual && actual != nullptr) return Mark::Done;
          ++pairs;
        }
      }
      at = (at + 1) & Mask();
    }
    entries_.push_back(Entry{address, actual, type, State::OnPath});
    slots_[at] = Slot{address, entry, epoch_};
    ++size_;
    indexed_ = entries_.size();
    return Mark::Added;
  }

  // EnterFresh: Enter for an address that was never entered in this
  // comparison, without looking at the table: true when so (the object is
  // on the path as Enter would have put it, `entry` its number); false when
  // the address may have been entered before, and nothing but the filter's
  // bit (a hint only) has changed.
  bool EnterFresh(const void* address, std::uint32_t type, const void* actual, std::uint32_t& entry) {
    if (seen_.TestAndSet(address)) return false;
    entry = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{address, actual, type, State::OnPath});
    return true;
  }

  // Leave: takes the entered object off the path; with `done`, its pair is
  // kept as compared equal, otherwise forgotten.
  void Leave(std::uint32_t entry, bool done) {
    if (done) {
      entries_[entry].state = State::Done;
    } else {
      Forget(entry);
    }
  }

  std::size_t Size() const noexcept { return size_; }

  // Clear: removes every identity and keeps the slots, in O(1).
  void Clear() noexcept {
    entries_.clear();
    indexed_ = 0;
    seen_.Clear();
    if (size_ == 0) return;
    size_ = 0;
    if (++epoch_ == 0) {
      // Once in four billion clears: the old epochs could come back.
      for (Slot& slot : slots_) slot.epoch = 0;
      epoch_ = 1;
    }
  }

  // MemoryBytes: the bytes the slots and entries take.
  std::size_t MemoryBytes() const noexcept {
    return slots_.capacity() * sizeof(Slot) + entries_.capacity() * sizeof(Entry) + seen_.MemoryBytes();
  }

  void Swap(IdentitySet& other) noexcept {
    slots_.swap(other.slots_);
    entries_.swap(other.entries_);
    seen_.Swap(other.seen_);
    std::swap(indexed_, other.indexed_);
    std::swap(size_, other.size_);
    std::swap(epoch_, other.epoch_);
  }

 private:
  enum class State : std::uint32_t { OnPath, Done, Gone };
  struct Entry {
    const void* address;
    const void* actual;
    std::uint32_t type;
    State state;
  };
  struct Slot {
    const void* address = nullptr;
    std::uint32_t entry = 0;
    std::uint32_t epoch = 0;  // the epoch it was filled in; another one is an empty slot
  };

  std::size_t Mask() const noexcept { return slots_.size() - 1; }

  std::size_t Home(const void* address) const noexcept {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    const std::uint64_t block = (a >> 12) * 0x9E3779B97F4A7C15ULL;
    const std::uint64_t within = (a >> 4) & 0xFF;
    return static_cast<std::size_t>((block >> 24) + within) & Mask();
  }

  // Forget: the entry leaves without its pair kept.
  [[gnu::noinline]] void Forget(std::uint32_t entry) {
    Entry& left = entries_[entry];
    if (entry < indexed_) {
      std::size_t at = Home(left.address);
      while (slots_[at].epoch == epoch_) {
        if (slots_[at].entry == entry) {
          RemoveAt(at);
          --size_;
          break;
        }
        at = (at + 1) & Mask();
      }
    }
    left.state = State::Gone;
    // Entries are left mostly in reverse order of entering: the last ones
    // that no slot refers to any more can go.
    while (!entries_.empty() && entries_.back().state == State::Gone) entries_.pop_back();
    if (indexed_ > entries_.size()) indexed_ = entries_.size();
  }

  // Index: puts the entries entered since the last look-up in the table.
  void Index() {
    for (; indexed_ < entries_.size(); ++indexed_) {
      if (entries_[indexed_].state == State::Gone) continue;
      if ((size_ + 1) * 2 > slots_.size()) Grow();
      std::size_t at = Home(entries_[indexed_].address);
      while (slots_[at].epoch == epoch_) at = (at + 1) & Mask();
      slots_[at] = Slot{entries_[indexed_].address, static_cast<std::uint32_t>(indexed_), epoch_};
      ++size_;
    }
  }

  // Backward-shift deletion: moves later entries of the probe run into the
  // hole so that no tombstones are needed.
  void RemoveAt(std::size_t hole) {
    std::size_t next = (hole + 1) & Mask();
    while (slots_[next].epoch == epoch_) {
      const std::size_t home = Home(slots_[next].address);
      // The entry may move to the hole when its home is not in (hole, next].
      const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
      if (movable) {
        slots_[hole] = slots_[next];
        hole = next;
      }
      next = (next + 1) & Mask();
    }
    slots_[hole].epoch = 0;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::uint32_t oldEpoch = epoch_;
    epoch_ = 1;
    for (const Slot& slot : old) {
      if (slot.epoch != oldEpoch) continue;
      std::size_t at = Home(slot.address);
      while (slots_[at].epoch == epoch_) at = (at + 1) & Mask();
      slots_[at] = Slot{slot.address, slot.entry, epoch_};
    }
  }

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::size_t indexed_ = 0;  // entries_ before this one are in the table (unless gone)
  AddressFilter seen_;
  std::size_t size_ = 0;
  std::uint32_t epoch_ = 1;
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
