/*
 * Reads or replaces a single bit of a byte and joins two bytes into an unsigned 16-bit number,
 * with no state kept between calls.
 */
#include "valdra/bytedomain/ByteHelper.h"

#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::ByteDomain {

using Platform::ArgumentOutOfRangeException;

std::int32_t ByteHelper::GetBitValue(std::uint8_t value, std::int32_t bitNo) {
  if (bitNo < 0 || bitNo > 7) throw ArgumentOutOfRangeException("bitNo", "GetBitValue reads bit 0 to 7 of a byte.");
  return (value >> bitNo) & 1;
}

std::uint8_t ByteHelper::SetBitValue(std::uint8_t value, std::int32_t bitNo, std::int32_t bitValue) {
  if (bitNo < 0 || bitNo > 7) throw ArgumentOutOfRangeException("bitNo", "SetBitValue sets bit 0 to 7 of a byte.");
  if (bitValue < 0 || bitValue > 1) throw ArgumentOutOfRangeException("bitValue", "SetBitValue sets a bit to 0 or 1.");
  const auto mask = static_cast<std::uint8_t>(1u << bitNo);
  // ~mask is an int with its upper bits set, but value has none there, so the cast loses nothing:
  // clearing bit 3 of 0xFF takes mask 0x08 and gives 0xF7.
  return bitValue == 1 ? static_cast<std::uint8_t>(value | mask) : static_cast<std::uint8_t>(value & ~mask);
}

std::int32_t ByteHelper::GetInt32Value(std::uint8_t hiByte, std::uint8_t loByte) noexcept {
  return 256 * hiByte + loByte;
}

}  // namespace Valdra::Common::Toolkit::ByteDomain
