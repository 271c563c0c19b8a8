// Comparison of management class and property names, which ignores ASCII
// case.
#pragma once

#include <string_view>

namespace Valdra::Common::Toolkit::Platform::Management::internal {

constexpr char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool NamesEqual(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
