// StringHelper: integer checks on text, for validating operator input.
//
// A text is an integer when it reads as a signed 32-bit value under these
// rules, the same on every machine (no locale is consulted):
//   - optional leading and trailing ASCII white space (space, \t, \n, \v,
//     \f, \r); a no-break space or other Unicode space is not white space;
//   - then at most one sign, '+' or '-', directly before the digits;
//   - then one or more ASCII digits '0'-'9' (leading zeros are fine) and
//     nothing else: no group separators, no decimal point, no exponent;
//   - the value lies in -2147483648 ... 2147483647.
// A null text (std::nullopt or a null `const char*`) is not an integer.
// Nothing here throws.
//
//   StringHelper::IsInteger(" 42 ")          // true
//   StringHelper::IsInteger("4.2")           // false
//   StringHelper::IsPositiveInteger("0")     // false
//   StringHelper::IsInteger(std::nullopt)    // false
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string_view>

namespace Valdra::Common::Toolkit::Sundry {

class VALDRA_TOOLKIT_EXPORT StringHelper {
 public:
  StringHelper() = delete;

  // IsInteger: whether `text` is a signed 32-bit integer by the rules above.
  // Takes a std::string, std::string_view or std::nullopt; the `const char*`
  // overload accepts a null pointer as a null text. Cost: O(n).
  static bool IsInteger(std::optional<std::string_view> text) noexcept;
  static bool IsInteger(const char* text) noexcept;

  // IsPositiveInteger: whether `text` is such an integer and greater than 0
  // (so "0", "-1" and "+0" are not). Cost: O(n).
  static bool IsPositiveInteger(std::optional<std::string_view> text) noexcept;
  static bool IsPositiveInteger(const char* text) noexcept;
};

}  // namespace Valdra::Common::Toolkit::Sundry
