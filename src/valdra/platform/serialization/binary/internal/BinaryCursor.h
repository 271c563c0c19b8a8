// BinaryCursor: reads the basic structures of binary XML (bytes, fixed
// little-endian values, MultiByteInt31, length-prefixed strings) from a
// buffer, refusing to read past its end; and AppendMultiByteInt31 for the
// writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

inline void AppendMultiByteInt31(std::string& out, std::uint32_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

class BinaryCursor {
 public:
  // `base`: the offset of data[0] in the message, for error messages.
  BinaryCursor(std::string_view data, std::int64_t base = 0) noexcept : data_(data), base_(base) {}

  std::size_t Position() const noexcept { return position_; }
  std::int64_t Offset() const noexcept { return base_ + static_cast<std::int64_t>(position_); }
  std::int64_t OffsetOf(std::size_t position) const noexcept { return base_ + static_cast<std::int64_t>(position); }
  std::size_t Remaining() const noexcept { return data_.size() - position_; }
  bool AtEnd() const noexcept { return position_ == data_.size(); }
  std::uint8_t Peek() const noexcept { return static_cast<std::uint8_t>(data_[position_]); }

  [[noreturn]] void Fail(const std::string& message) const {
    throw ServiceModel::XmlReadException(message, Offset());
  }
  [[noreturn]] void FailAt(const std::string& message, std::size_t position) const {
    throw ServiceModel::XmlReadException(message, OffsetOf(position));
  }

  std::uint8_t Byte(const char* what) {
    if (position_ >= data_.size()) Truncated(what);
    return static_cast<std::uint8_t>(data_[position_++]);
  }

  // Bytes: `size` bytes, refused when the buffer holds fewer.
  std::string_view Bytes(std::size_t size, const char* what) {
    if (size > Remaining()) Truncated(what);
    const std::string_view bytes = data_.substr(position_, size);
    position_ += size;
    return bytes;
  }

  template <class T>
  T Fixed(const char* what) {
    const std::string_view bytes = Bytes(sizeof(T), what);
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;  // little-endian, as the hosts this library supports
  }

  // MultiByteInt31: 7 bits a byte, low bits first, at most five bytes and
  // 31 bits.
  std::uint32_t MultiByteInt31(const char* what) {
    const std::size_t start = position_;
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (position_ >= data_.size()) {
        FailAt(std::string("The document ends inside the multi-byte integer of ") + what + ".", start);
      }
      const auto b = static_cast<std::uint8_t>(data_[position_++]);
      if (shift == 28 && (b & 0xF8) != 0) {
        FailAt(std::string("The multi-byte integer of ") + what + " does not fit in 31 bits.", start);
      }
      value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    FailAt(std::string("The multi-byte integer of ") + what + " is longer than five bytes.", start);
  }

  // String: a MultiByteInt31 length and that many bytes.
  std::string_view String(const char* what) {
    const std::uint32_t length = MultiByteInt31(what);
    return Bytes(length, what);
  }

 private:
  [[noreturn]] void Truncated(const char* what) const {
    Fail(std::string("The document ends inside ") + what + ".");
  }

  std::string_view data_;
  std::int64_t base_;
  std::size_t position_ = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
