#include "valdra/bytedomain/ByteArray.h"

#include <cstring>
#include <ostream>

#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::ByteDomain {

ByteArray::ByteArray(Uninitialised, std::size_t length)
    // An empty array still owns a (zero-length) allocation so that it is not null.
    : storage_(std::make_shared_for_overwrite<std::uint8_t[]>(length == 0 ? 1 : length)), length_(length) {}

ByteArray::ByteArray(std::initializer_list<std::uint8_t> bytes)
    : ByteArray(std::span<const std::uint8_t>(bytes.begin(), bytes.size())) {}

ByteArray::ByteArray(std::span<const std::uint8_t> bytes) : ByteArray(Uninitialised{}, bytes.size()) {
  if (!bytes.empty()) std::memcpy(storage_.get(), bytes.data(), bytes.size());
}

ByteArray::ByteArray(const std::vector<std::uint8_t>& bytes) : ByteArray(std::span<const std::uint8_t>(bytes)) {}

ByteArray ByteArray::WithLength(std::int64_t length) {
  if (length < 0) throw Platform::ArgumentOutOfRangeException("length", "The length of a byte array cannot be negative.");
  ByteArray array(Uninitialised{}, static_cast<std::size_t>(length));
  if (length > 0) std::memset(array.storage_.get(), 0, array.length_);
  return array;
}

ByteArray ByteArray::FromText(std::string_view text) {
  return ByteArray(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool operator==(const ByteArray& left, const ByteArray& right) noexcept {
  if (left.IsNull() || right.IsNull()) return left.IsNull() && right.IsNull();
  return left.length_ == right.length_ && (left.length_ == 0 || std::memcmp(left.data(), right.data(), left.length_) == 0);
}

std::ostream& operator<<(std::ostream& out, const ByteArray& bytes) {
  if (bytes.IsNull()) return out << "null";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out << '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out << ' ';
    out << kDigits[bytes[i] >> 4] << kDigits[bytes[i] & 0x0F];
  }
  return out << ']';
}

}  // namespace Valdra::Common::Toolkit::ByteDomain
