#include "valdra/bytedomain/internal/HexText.h"

#include <array>
#include <cstring>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

namespace {

// Entry b: the two digits of b and the separator, padded to four characters
// so that one aligned load and one store write a byte's text; the fourth
// character is overwritten by the next byte's text.
constexpr std::array<std::array<char, 4>, 256> MakeHexTable() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 4>, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = {kDigits[b >> 4], kDigits[b & 0x0F], '-', '\0'};
  return table;
}

alignas(4) constexpr std::array<std::array<char, 4>, 256> kHexTable = MakeHexTable();

}  // namespace

void WriteHexText(const std::uint8_t* bytes, std::size_t count, char* out) noexcept {
  if (count == 0) return;
  for (std::size_t i = 0; i + 1 < count; ++i) std::memcpy(out + 3 * i, kHexTable[bytes[i]].data(), 4);
  std::memcpy(out + 3 * (count - 1), kHexTable[bytes[count - 1]].data(), 2);
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
