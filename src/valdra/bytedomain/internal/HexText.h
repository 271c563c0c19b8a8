// Hexadecimal text of bytes for ByteArrayHelper::ToHexText.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

// HexTextLength: the length of the text of `count` bytes (3 * count - 1, or
// 0 for none).
constexpr std::size_t HexTextLength(std::size_t count) noexcept { return count == 0 ? 0 : 3 * count - 1; }

// WriteHexText: writes the `count` bytes at `bytes` to `out` as two uppercase
// digits each, joined by '-'; `out` holds HexTextLength(count) characters.
// One table lookup per byte; four bytes a step where the machine is little-endian.
void WriteHexText(const std::uint8_t* bytes, std::size_t count, char* out) noexcept;

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
