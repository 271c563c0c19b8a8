// Substring search over bytes for ByteArrayHelper::IndexOf.
//
// FindFirst gives the index of the first occurrence of a non-empty needle in
// a haystack in O(n + m) time and O(1) extra space: a direct scan for short
// inputs, memchr for one-byte needles, and the Two-Way algorithm (Crochemore
// and Perrin) otherwise. The paths are exposed for the tests, which check each
// one against a plain scan.
#pragma once

#include <cstdint>
#include <span>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

// FindFirst: index of the first occurrence of `needle` in `haystack`, or -1;
// -1 for an empty needle.
std::int64_t FindFirst(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept;

// FindFirstDirect: the same by trying every start position; O(n * m), used
// where n * m is small.
std::int64_t FindFirstDirect(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept;

// FindFirstTwoWay: the same by the Two-Way algorithm; O(n + m).
std::int64_t FindFirstTwoWay(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) noexcept;

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
