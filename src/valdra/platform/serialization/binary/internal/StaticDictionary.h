// StaticDictionary: the fixed dictionary of SOAP, addressing, security and
// XML Schema strings that both ends of a binary message know. Its ids are
// even; the odd ones belong to a session's dynamic dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

class StaticDictionary {
 public:
  StaticDictionary() = delete;

  // Lookup: the string with `id`, or none when the id is odd or past the
  // table. O(1).
  static std::optional<std::string_view> Lookup(std::uint32_t id) noexcept;
  // Find: the id of `value`, or none. O(|value|) expected.
  static std::optional<std::uint32_t> Find(std::string_view value);
  // Count: the number of strings (ids 0, 2, ..., 2 * (Count() - 1)).
  static std::uint32_t Count() noexcept;
  // IsName: whether the string with (even, existing) `id` may name an
  // element or attribute: an XML name without colon other than "xmlns".
  static bool IsName(std::uint32_t id) noexcept;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
