// ByteArrayHelper: operations on byte arrays.
//
// Appending, searching, cutting, comparing, padding and hexadecimal text for
// the ByteArray handle. The first parameter of each function is the array the
// operation is about. No function changes an input array: each returns a new
// array, except PadLeft and PadRight, which hand back their very input when no
// padding is needed.
//
// Arguments are checked first, in parameter order; the first failing check
// throws an argument error (Platform::ArgumentNullException for a null array,
// Platform::ArgumentOutOfRangeException for an index, length or width out of
// range) whose ParamName() is the parameter's name, and nothing else happens.
//
//   ByteArray frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
//   ByteArray payload = ByteArrayHelper::SubByteArray(frame, 0, 6);
//   std::string text  = ByteArrayHelper::ToHexText(payload);  // "01-03-00-00-00-01"
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>
#include <string>

#include "valdra/bytedomain/ByteArray.h"

namespace Valdra::Common::Toolkit::ByteDomain {

class VALDRA_TOOLKIT_EXPORT ByteArrayHelper {
 public:
  ByteArrayHelper() = delete;

  // AppendByteArray: a new array of the bytes of `frontByteArray` followed by
  // those of `backByteArray`; always a new array, also when either is empty.
  // Throws ArgumentNullException for a null array. Cost: O(n), one allocation.
  static ByteArray AppendByteArray(const ByteArray& frontByteArray, const ByteArray& backByteArray);

  // IndexOf: the index of the first occurrence of `searchByteArray` inside
  // `targetByteArray`, or -1. An empty search array is never found (-1, also
  // in an empty target). Throws ArgumentNullException for a null array.
  // Cost: O(n + m) in the worst case; short inputs are scanned directly.
  static std::int64_t IndexOf(const ByteArray& targetByteArray, const ByteArray& searchByteArray);

  // Remove: a new array without the `length` bytes that start at `startIndex`.
  // Throws ArgumentNullException for a null target, and
  // ArgumentOutOfRangeException when `startIndex` < 0, `startIndex` >= the
  // target's length, `length` <= 0, or the range runs past the end (also
  // when `startIndex + length` would overflow). So an empty target always
  // fails. Cost: O(n), one allocation.
  static ByteArray Remove(const ByteArray& targetByteArray, std::int64_t startIndex, std::int64_t length);

  // SubByteArray: a new array of the `length` bytes that start at
  // `startIndex`. Same checks as Remove, so the result is never empty.
  // Cost: O(length), one allocation.
  static ByteArray SubByteArray(const ByteArray& targetByteArray, std::int64_t startIndex, std::int64_t length);

  // AreEqual: true when both arrays have the same length and the same bytes
  // and are not empty: two empty arrays are not equal. Throws
  // ArgumentNullException for a null array. Cost: O(n), memcmp.
  static bool AreEqual(const ByteArray& compareByteArray1, const ByteArray& compareByteArray2);

  // IsPositiveLongInteger: true when every byte is an ASCII digit '0'..'9'
  // and the digits give a value within the signed 64-bit range (leading
  // zeros allowed, so "0" and "0009223372036854775807" are true). Any other
  // byte gives false, and so does a value above 9223372036854775807. Throws
  // ArgumentNullException for a null array and Platform::FormatException for
  // an empty one (there is no number to read). Cost: O(n).
  static bool IsPositiveLongInteger(const ByteArray& inputValue);

  // PadLeft: `inputValue` when it already has at least `totalWidth` bytes
  // (the very same array, not a copy); otherwise a new array of `totalWidth`
  // bytes, `padValue` bytes in front of the input. Throws
  // ArgumentNullException for a null input and ArgumentOutOfRangeException
  // for `totalWidth` <= 0. Cost: O(totalWidth).
  static ByteArray PadLeft(const ByteArray& inputValue, std::uint8_t padValue, std::int32_t totalWidth);

  // PadRight: as PadLeft, with the pad bytes behind the input.
  static ByteArray PadRight(const ByteArray& inputValue, std::uint8_t padValue, std::int32_t totalWidth);

  // ToHexText: the bytes as two uppercase hexadecimal digits each, joined by
  // '-' ("0A-FF-10"); the empty text for an empty array. Throws
  // ArgumentNullException for a null array. Cost: O(n), one allocation.
  static std::string ToHexText(const ByteArray& inputValue);
};

}  // namespace Valdra::Common::Toolkit::ByteDomain
