// AddressFilter: which addresses a comparison has met, as one bit per 16
// bytes of memory, grouped by 4 KiB page.
//
// A filter in front of IdentitySet's hash table: an address whose bit is
// clear was never entered, so it is neither on the path nor part of a done
// pair, and the table need not be looked at. Bits are only ever set (until
// Clear), and objects closer than 16 bytes share one, so a set bit only
// means "look in the table".
//
// A walk meets objects mostly in the order they were allocated: one page
// holds many of them, so the page last used answers most look-ups, and the
// pages of even a million objects take about a megabyte where the table
// takes tens. Each page carries the filter's epoch, so that Clear is O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::UnitTest::internal {

class AddressFilter {
 public:
  AddressFilter() : pages_(16) {}

  // TestAndSet: whether the bit of `address` was set; it is set afterwards.
  bool TestAndSet(const void* address) {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    const std::uint64_t number = a >> kPageBits;
    Page* page = last_;
    // last_ is reset whenever the pages move or are cleared.
    if (page == nullptr || page->number != number) page = Find(number);
    last_ = page;
    const unsigned bit = static_cast<unsigned>(a >> kGranuleBits) & (kBitsPerPage - 1);
    std::uint64_t& word = page->bits[bit >> 6];
    const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
    const bool was = (word & mask) != 0;
    word |= mask;
    return was;
  }

  // Clear: forgets every address and keeps the pages, in O(1).
  void Clear() noexcept {
    last_ = nullptr;
    if (size_ == 0) return;
    size_ = 0;
    if (++epoch_ == 0) {
      // Once in four billion clears: the old epochs could come back.
      for (Page& page : pages_) page.epoch = 0;
      epoch_ = 1;
    }
  }

  // MemoryBytes: the bytes the pages take.
  std::size_t MemoryBytes() const noexcept { return pages_.capacity() * sizeof(Page); }

  void Swap(AddressFilter& other) noexcept {
    pages_.swap(other.pages_);
    std::swap(size_, other.size_);
    std::swap(epoch_, other.epoch_);
    last_ = nullptr;
    other.last_ = nullptr;
  }

 private:
  static constexpr unsigned kPageBits = 12;
  static constexpr unsigned kGranuleBits = 4;
  static constexpr unsigned kBitsPerPage = 1u << (kPageBits - kGranuleBits);

  struct Page {
    std::uint64_t number = 0;
    std::uint32_t epoch = 0;  // the epoch it was filled in; another one is an empty page
    std::uint64_t bits[kBitsPerPage / 64] = {};
  };

  std::size_t Mask() const noexcept { return pages_.size() - 1; }
  std::size_t Home(std::uint64_t number) const noexcept {
    return static_cast<std::size_t>((number * 0x9E3779B97F4A7C15ULL) >> 20) & Mask();
  }

  Page* Find(std::uint64_t number) {
    std::size_t at = Home(number);
    while (pages_[at].epoch == epoch_) {
      if (pages_[at].number == number) return &pages_[at];
      at = (at + 1) & Mask();
    }
    if ((size_ + 1) * 2 > pages_.size()) {
      Grow();
      at = Home(number);
      while (pages_[at].epoch == epoch_) at = (at + 1) & Mask();
    }
    Page& page = pages_[at];
    page.number = number;
    page.epoch = epoch_;
    for (std::uint64_t& word : page.bits) word = 0;
    ++size_;
    return &page;
  }

  void Grow() {
    std::vector<Page> old(pages_.size() * 2);
    old.swap(pages_);
    const std::uint32_t oldEpoch = epoch_;
    epoch_ = 1;
    for (const Page& page : old) {
      if (page.epoch != oldEpoch) continue;
      std::size_t at = Home(page.number);
      while (pages_[at].epoch == epoch_) at = (at + 1) & Mask();
      pages_[at] = page;
      pages_[at].epoch = epoch_;
    }
    last_ = nullptr;
  }

  std::vector<Page> pages_;
  Page* last_ = nullptr;
  std::size_t size_ = 0;
  std::uint32_t epoch_ = 1;
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
