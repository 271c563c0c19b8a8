#include "valdra/bytedomain/internal/HexText.h"

#include <array>
#include <bit>
#include <cstring>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

namespace {

// Entry b: the two digits of b as they lie in memory (first digit at the
// lower address).
constexpr std::array<std::uint16_t, 256> MakeDigitPairs() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::uint16_t, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    const auto high = static_cast<std::uint16_t>(static_cast<unsigned char>(kDigits[b >> 4]));
    const auto low = static_cast<std::uint16_t>(static_cast<unsigned char>(kDigits[b & 0x0F]));
    table[b] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(high | (low << 8))
                                                           : static_cast<std::uint16_t>((high << 8) | low);
  }
  return table;
}

alignas(64) constexpr std::array<std::uint16_t, 256> kDigitPairs = MakeDigitPairs();

constexpr std::uint64_t kDash = '-';

}  // namespace

void WriteHexText(const std::uint8_t* bytes, std::size_t count, char* out) noexcept {
  if (count == 0) return;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four bytes a step: "AA-BB-CC-DD-" as one 8-byte and one 4-byte store,
    // while at least one more byte follows (the text has no trailing '-').
    for (; i + 4 < count; i += 4) {
      const std::uint64_t first = kDigitPairs[bytes[i]] | (kDash << 16) |
                                  (std::uint64_t{kDigitPairs[bytes[i + 1]]} << 24) | (kDash << 40) |
                                  (std::uint64_t{kDigitPairs[bytes[i + 2]]} << 48);
      const std::uint32_t second = static_cast<std::uint32_t>(kDash) |
                                   (std::uint32_t{kDigitPairs[bytes[i + 3]]} << 8) |
                                   (static_cast<std::uint32_t>(kDash) << 24);
      std::memcpy(out + 3 * i, &first, 8);
      std::memcpy(out + 3 * i + 8, &second, 4);
    }
  }
  for (; i + 1 < count; ++i) {
    std::memcpy(out + 3 * i, &kDigitPairs[bytes[i]], 2);
    out[3 * i + 2] = '-';
  }
  std::memcpy(out + 3 * i, &kDigitPairs[bytes[i]], 2);
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
