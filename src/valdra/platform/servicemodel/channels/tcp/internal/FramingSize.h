// FramingSize: the variable-length sizes of framing records: 7 bits an
// octet, least significant first, the high bit set on all but the last; 1
// to 5 octets. .NET accepts sizes up to 0x7FFFFFFF, and so does the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class FramingSize {
 public:
  FramingSize() = delete;

  // The largest size a record may give.
  static constexpr std::uint32_t Max = 0x7FFFFFFF;

  // Append: the encoding of `size` after `out`. Cost O(1).
  static void Append(std::string& out, std::uint32_t size);

  // Read: the size encoded at the front of `input`, and in `length` the
  // octets it took; nullopt while `input` ends inside it. Throws
  // std::invalid_argument, naming the fault, for a size of more than five
  // octets or over Max, and for a zero size where `allowZero` is false.
  static std::optional<std::uint32_t> Read(std::string_view input, std::size_t& length, bool allowZero = false);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
