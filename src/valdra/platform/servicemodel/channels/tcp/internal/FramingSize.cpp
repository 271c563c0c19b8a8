/*
 * Turns a record size into its 7-bit octets and back. Append writes any 32-bit value, while Read
 * takes what has arrived so far and yields a size, asks for more octets with nullopt, or throws
 * when no further octet could make the size valid.
 */
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSize.h"

#include <stdexcept>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

void FramingSize::Append(std::string& out, std::uint32_t size) {
  // 300 is 0x12C: the first pass writes 0xAC (0x2C with the high bit) and leaves 2, written last
  // as 0x02.
  while (size >= 0x80) {
    out += static_cast<char>((size & 0x7F) | 0x80);
    size >>= 7;
  }
  out += static_cast<char>(size);
}

std::optional<std::uint32_t> FramingSize::Read(std::string_view input, std::size_t& length, bool allowZero) {
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    if (i == input.size()) return std::nullopt;
    const auto octet = static_cast<std::uint8_t>(input[i]);
    size |= static_cast<std::uint64_t>(octet & 0x7F) << (7 * i);
    if ((octet & 0x80) == 0) {
      // The last octet of a longer size is never 0: the size has one form.
      if (i > 0 && octet == 0) throw std::invalid_argument("a record size with an empty last octet");
      // The fifth octet lands at bit 28, where only four of the 32 bits remain.
      if (i == 4 && octet > 0x0F) throw std::invalid_argument("a record size of more than 32 bits");
      if (size > Max) throw std::invalid_argument("a record size over " + std::to_string(Max) + " octets");
      if (size == 0 && !allowZero) throw std::invalid_argument("a record size of 0");
      length = i + 1;
      return static_cast<std::uint32_t>(size);
    }
  }
  throw std::invalid_argument("a record size of more than five octets");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
