// ByteHelper: single bits of a byte and big-endian byte pairs.
//
// For instrument status bytes and 16-bit fields. Bit 0 is the least
// significant bit, bit 7 the most significant.
//
//   ByteHelper::GetBitValue(0x80, 7);      // 1
//   ByteHelper::SetBitValue(0x00, 3, 1);   // 0x08
//   ByteHelper::GetInt32Value(0x12, 0x34); // 0x1234
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>

namespace Valdra::Common::Toolkit::ByteDomain {

class VALDRA_TOOLKIT_EXPORT ByteHelper {
 public:
  ByteHelper() = delete;

  // GetBitValue: bit `bitNo` of `value`, 0 or 1. Throws
  // Platform::ArgumentOutOfRangeException (ParamName "bitNo") unless
  // 0 <= `bitNo` <= 7. Cost: O(1).
  static std::int32_t GetBitValue(std::uint8_t value, std::int32_t bitNo);

  // SetBitValue: `value` with bit `bitNo` set to `bitValue`. Throws
  // Platform::ArgumentOutOfRangeException unless 0 <= `bitNo` <= 7 (checked
  // first, ParamName "bitNo") and then unless `bitValue` is 0 or 1 (ParamName
  // "bitValue"). Cost: O(1).
  static std::uint8_t SetBitValue(std::uint8_t value, std::int32_t bitNo, std::int32_t bitValue);

  // GetInt32Value: 256 * `hiByte` + `loByte`, 0..65535 (a big-endian pair
  // without sign). Cost: O(1).
  static std::int32_t GetInt32Value(std::uint8_t hiByte, std::uint8_t loByte) noexcept;
};

}  // namespace Valdra::Common::Toolkit::ByteDomain
