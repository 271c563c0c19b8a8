#include "valdra/bytedomain/internal/ByteSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "valdra/bytedomain/internal/CpuFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VALDRA_SEARCH_FILTER 1
#include <immintrin.h>
#endif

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

#if defined(VALDRA_SEARCH_FILTER)

// Compares that fail after the filter may cost this many bytes plus twice
// the bytes scanned before the search hands over to Two-Way.
constexpr std::size_t kCompareAllowance = 4096;

// What one step of a filter needs: the register width and a bit mask of the
// positions whose first and last bytes match.
struct NarrowFilter {
  static constexpr std::size_t kWidth = 16;
  const __m128i first;
  const __m128i last;
  NarrowFilter(std::uint8_t f, std::uint8_t l)
      : first(_mm_set1_epi8(static_cast<char>(f))), last(_mm_set1_epi8(static_cast<char>(l))) {}
  std::uint32_t Candidates(const std::uint8_t* at, std::size_t lastOffset) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastOffset));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
  }
};

#define VALDRA_WIDE_SEARCH_TARGET __attribute__((target("avx2")))

struct WideFilter {
  static constexpr std::size_t kWidth = 32;
  __m256i first;
  __m256i last;
  VALDRA_WIDE_SEARCH_TARGET WideFilter(std::uint8_t f, std::uint8_t l)
      : first(_mm256_set1_epi8(static_cast<char>(f))), last(_mm256_set1_epi8(static_cast<char>(l))) {}
  VALDRA_WIDE_SEARCH_TARGET std::uint32_t Candidates(const std::uint8_t* at, std::size_t lastOffset) const {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + lastOffset));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
  }
};

// The filtered search for a needle of at least two bytes, no longer than the
// haystack. Each step tests kWidth start positions at once; a position whose
// first and last bytes match is compared in full.
template <class Filter>
[[gnu::always_inline]] inline std::int64_t FilteredSearch(const std::uint8_t* hay, std::size_t n, const std::uint8_t* ne,
                                   std::size_t m) noexcept {
  const std::size_t lastOffset = m - 1;
  const std::size_t positions = n - m + 1;
  const Filter filter(ne[0], ne[lastOffset]);
  std::size_t compared = 0;  // bytes spent on candidates that failed
  std::size_t i = 0;
  // The loads of a step reach hay[i + lastOffset + kWidth - 1], which is in
  // the haystack while i + kWidth <= positions.
  for (; i + Filter::kWidth <= positions; i += Filter::kWidth) {
    std::uint32_t candidates = filter.Candidates(hay + i, lastOffset);
    while (candidates != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (std::memcmp(hay + at + 1, ne + 1, m - 2) == 0) return static_cast<std::int64_t>(at);
      compared += m;
      candidates &= candidates - 1;
    }
    if (compared > kCompareAllowance + 2 * i) {
      // Too many near misses (a periodic haystack): Two-Way from here on.
      const std::int64_t rest = FindFirstTwoWay({hay + i, n - i}, {ne, m});
      return rest < 0 ? -1 : rest + static_cast<std::int64_t>(i);
    }
  }
  // The last positions, fewer than a step, one by one.
  for (; i < positions; ++i) {
    if (hay[i] == ne[0] && hay[i + lastOffset] == ne[lastOffset] && std::memcmp(hay + i + 1, ne + 1, m - 2) == 0) {
      return static_cast<std::int64_t>(i);
    }
  }
  return -1;
}

VALDRA_WIDE_SEARCH_TARGET std::int64_t WideFilteredSearch(const std::uint8_t* hay, std::size_t n,
                                                          const std::uint8_t* ne, std::size_t m) noexcept {
  return FilteredSearch<WideFilter>(hay, n, ne, m);
}

#endif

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

std::int64_t FindFirstFiltered(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  if (m == 1) return FindFirstDirect(haystack, needle);
#if defined(VALDRA_SEARCH_FILTER)
  return FilteredSearch<NarrowFilter>(haystack.data(), n, needle.data(), m);
#else
  return FindFirstTwoWay(haystack, needle);
#endif
}

std::int64_t FindFirstFilteredWide(std::span<const std::uint8_t> haystack,
                                   std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  if (m == 1) return FindFirstDirect(haystack, needle);
#if defined(VALDRA_SEARCH_FILTER)
  return WideFilteredSearch(haystack.data(), n, needle.data(), m);
#else
  return FindFirstTwoWay(haystack, needle);
#endif
}

std::int64_t FindFirstLong(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept {
  const std::size_t n = haystack.size();
  const std::size_t m = needle.size();
  if (m == 0 || m > n) return -1;
  if (m == 1) {
    const void* hit = std::memchr(haystack.data(), needle[0], n);
    return hit == nullptr ? -1 : static_cast<const std::uint8_t*>(hit) - haystack.data();
  }
  return HasAvx2() ? FindFirstFilteredWide(haystack, needle) : FindFirstFiltered(haystack, needle);
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
