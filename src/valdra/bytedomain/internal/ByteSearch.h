// Substring search over bytes for ByteArrayHelper::IndexOf.
//
// FindFirst gives the index of the first occurrence of a non-empty needle in
// a haystack in O(n + m) time and O(1) extra space, with no allocation: a
// direct scan where the worst case is a few hundred comparisons, memchr for
// one-byte needles, and otherwise a vector filter on the needle's first and
// last bytes (16 positions a step with SSE2, 32 with AVX2 where the
// processor has it) ahead of the exact compare. The filter hands over to the
// Two-Way algorithm (Crochemore and Perrin) once candidates that fail the
// compare have cost more than a few times the bytes scanned, so the worst
// case stays linear. The paths are exposed for the tests, which check each
// one against a plain scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

// Above this many byte comparisons in the worst case the direct scan gives
// way to memchr or Two-Way, whose set-up costs more but whose search is
// linear.
inline constexpr std::size_t kDirectScanWork = 256;

// FindFirstDirect: index of the first occurrence by trying every start
// position; O(n * m), used where n * m is small. Inline, so that short
// searches cost no further call.
inline std::int64_t FindFirstDirect(std::span<const std::uint8_t> haystack,
                                    std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  const std::uint8_t* hay = haystack.data();
  const std::uint8_t* ne = needle.data();
  if (m == 1) {
    for (std::size_t i = 0; i < n; ++i) {
      if (hay[i] == ne[0]) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  // Compare the first two bytes as one 16-bit word: most positions fail
  // there, on a branch that is easy to predict.
  std::uint16_t head;
  std::memcpy(&head, ne, 2);
  for (std::size_t i = 0; i + m <= n; ++i) {
    std::uint16_t word;
    std::memcpy(&word, hay + i, 2);
    if (word != head) continue;
    std::size_t j = 2;
    while (j < m && hay[i + j] == ne[j]) ++j;
    if (j == m) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// FindFirstTwoWay: the same by the Two-Way algorithm; O(n + m).
std::int64_t FindFirstTwoWay(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept;

// FindFirstFiltered / FindFirstFilteredWide: the same by the vector filter
// of 16 (SSE2) or 32 (AVX2) positions a step, then Two-Way when the compares
// cost too much; O(n + m). The wide one only where HasAvx2() is true; off
// x86-64 both are Two-Way.
std::int64_t FindFirstFiltered(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept;
std::int64_t FindFirstFilteredWide(std::span<const std::uint8_t> haystack,
                                   std::span<const std::uint8_t> needle) noexcept;

// FindFirstLong: the same by memchr for a one-byte needle and the best
// filter otherwise; O(n + m).
std::int64_t FindFirstLong(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept;

// FindFirst: index of the first occurrence of `needle` in `haystack`, or -1;
// -1 for an empty needle. O(n + m).
inline std::int64_t FindFirst(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  // (n - m + 1) * m <= kDirectScanWork; the first two tests keep the product
  // from overflowing, and no division is spent on short searches.
  const std::size_t positions = n - m + 1;
  if (positions <= kDirectScanWork && m <= kDirectScanWork && positions * m <= kDirectScanWork) {
    return FindFirstDirect(haystack, needle);
  }
  return FindFirstLong(haystack, needle);
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
