// ByteArray: a shared handle to a contiguous array of bytes.
//
// The byte-domain helpers need what a .NET byte[] gives: a reference that may
// be null (distinct from an empty array) and an identity (PadLeft and
// PadRight hand back the very input when no padding is needed). A ByteArray
// is such a reference. Copying a handle shares the bytes; the helpers never
// change an input and return new arrays.
//
//   ByteArray frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
//   ByteArray none;                    // null
//   ByteArray text = ByteArray::FromText("123456789");
//   for (std::uint8_t b : frame) ...   // span-like reading
//
// operator== compares contents (a null array equals only a null array);
// IsSameObject compares identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Valdra::Common::Toolkit::ByteDomain {

class ByteArray {
 public:
  // A null array.
  ByteArray() noexcept = default;
  ByteArray(std::nullptr_t) noexcept {}  // NOLINT: null converts implicitly, as it does in .NET
  // A new array holding a copy of the given bytes.
  ByteArray(std::initializer_list<std::uint8_t> bytes);
  explicit ByteArray(std::span<const std::uint8_t> bytes);
  explicit ByteArray(const std::vector<std::uint8_t>& bytes);

  // WithLength: a new array of `length` zero bytes. Throws
  // ArgumentOutOfRangeException for a negative length.
  static ByteArray WithLength(std::int64_t length);
  // FromText: a new array of the text's bytes (no terminator).
  static ByteArray FromText(std::string_view text);

  bool IsNull() const noexcept { return storage_ == nullptr; }
  // Length: the number of bytes; 0 for a null array.
  std::int64_t Length() const noexcept { return static_cast<std::int64_t>(length_); }
  std::size_t size() const noexcept { return length_; }
  bool empty() const noexcept { return length_ == 0; }

  // Reading and writing the bytes. Indexing is unchecked, as with spans.
  std::span<const std::uint8_t> Span() const noexcept { return {storage_.get(), length_}; }
  std::span<std::uint8_t> MutableSpan() noexcept { return {storage_.get(), length_}; }
  const std::uint8_t* data() const noexcept { return storage_.get(); }
  std::uint8_t* data() noexcept { return storage_.get(); }
  const std::uint8_t* begin() const noexcept { return storage_.get(); }
  const std::uint8_t* end() const noexcept { return storage_.get() + length_; }
  std::uint8_t operator[](std::size_t index) const noexcept { return storage_[index]; }
  std::uint8_t& operator[](std::size_t index) noexcept { return storage_[index]; }

  // ToVector: a copy of the bytes.
  std::vector<std::uint8_t> ToVector() const { return {begin(), end()}; }

  // IsSameObject: whether both handles refer to the same array (two null
  // handles are the same).
  bool IsSameObject(const ByteArray& other) const noexcept { return storage_ == other.storage_; }

  friend bool operator==(const ByteArray& left, const ByteArray& right) noexcept;

 private:
  struct Uninitialised {};
  ByteArray(Uninitialised, std::size_t length);
  friend class ByteArrayFactory;

  std::shared_ptr<std::uint8_t[]> storage_;
  std::size_t length_ = 0;
};

// Prints "null" or the bytes as "[01 03 FF]", for test failure messages.
std::ostream& operator<<(std::ostream& out, const ByteArray& bytes);

// ByteArrayFactory: allocation of arrays whose bytes the caller writes at
// once, without zeroing them first. For the helpers of this library.
class ByteArrayFactory {
 public:
  ByteArrayFactory() = delete;
  // Uninitialised: a new array of `length` bytes of unspecified value.
  static ByteArray Uninitialised(std::size_t length) { return ByteArray(ByteArray::Uninitialised{}, length); }
};

}  // namespace Valdra::Common::Toolkit::ByteDomain
