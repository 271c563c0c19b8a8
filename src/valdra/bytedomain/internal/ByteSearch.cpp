#include "valdra/bytedomain/internal/ByteSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The maximal suffix of the needle under the byte order `less`: returns the
// position one before it (kNone + 1 wraps to 0) and sets `period` to the
// suffix's period.
template <class Less>
std::size_t MaximalSuffix(const std::uint8_t* needle, std::size_t m, Less less, std::size_t& period) noexcept {
  std::size_t maxSuffix = kNone;
  std::size_t j = 0;
  std::size_t k = 1;
  std::size_t p = 1;
  while (j + k < m) {
    const std::uint8_t a = needle[j + k];
    const std::uint8_t b = needle[maxSuffix + k];
    if (less(a, b)) {
      j += k;
      k = 1;
      p = j - maxSuffix;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      maxSuffix = j++;
      k = p = 1;
    }
  }
  period = p;
  return maxSuffix;
}

// The critical factorisation of the needle: the position that splits it into
// a left and a right part such that the local period at that position equals
// the needle's period, found as the later of the two maximal suffixes (under
// the byte order and under its reverse). Sets `period` to the period of the
// right part.
std::size_t CriticalFactorisation(const std::uint8_t* needle, std::size_t m, std::size_t& period) noexcept {
  std::size_t forwardPeriod = 0;
  std::size_t reversePeriod = 0;
  const std::size_t forward =
      MaximalSuffix(needle, m, [](std::uint8_t a, std::uint8_t b) { return a < b; }, forwardPeriod);
  const std::size_t reverse =
      MaximalSuffix(needle, m, [](std::uint8_t a, std::uint8_t b) { return b < a; }, reversePeriod);
  // The later of the two (compared as position + 1 so that kNone is lowest).
  if (reverse + 1 < forward + 1) {
    period = forwardPeriod;
    return forward + 1;
  }
  period = reversePeriod;
  return reverse + 1;
}

}  // namespace

std::int64_t FindFirstTwoWay(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  const std::uint8_t* hay = haystack.data();
  const std::uint8_t* ne = needle.data();

  std::size_t period = 0;
  const std::size_t suffix = CriticalFactorisation(ne, m, period);

  if (std::memcmp(ne, ne + period, suffix) == 0) {
    // The needle is periodic: after a full match of the right part shift by
    // the period and remember how much of the needle is known to match.
    std::size_t memory = 0;
    std::size_t j = 0;
    while (j <= n - m) {
      std::size_t i = std::max(suffix, memory);
      while (i < m && ne[i] == hay[i + j]) ++i;
      if (i >= m) {
        // Right part matched: check the left part from right to left, down
        // to what is already known (kNone + 1 wraps to 0).
        i = suffix - 1;
        while (memory < i + 1 && ne[i] == hay[i + j]) --i;
        if (i + 1 < memory + 1) return static_cast<std::int64_t>(j);
        j += period;
        memory = m - period;
      } else {
        j += i - suffix + 1;
        memory = 0;
      }
    }
  } else {
    // Not periodic: a shift past the larger part is always safe.
    period = std::max(suffix, m - suffix) + 1;
    std::size_t j = 0;
    while (j <= n - m) {
      std::size_t i = suffix;
      while (i < m && ne[i] == hay[i + j]) ++i;
      if (i >= m) {
        i = suffix - 1;
        while (i != kNone && ne[i] == hay[i + j]) --i;
        if (i == kNone) return static_cast<std::int64_t>(j);
        j += period;
      } else {
        j += i - suffix + 1;
      }
    }
  }
  return -1;
}

std::int64_t FindFirstLong(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  if (m == 1) {
    const void* hit = std::memchr(haystack.data(), needle[0], n);
    return hit == nullptr ? -1 : static_cast<const std::uint8_t*>(hit) - haystack.data();
  }
  return FindFirstTwoWay(haystack, needle);
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
