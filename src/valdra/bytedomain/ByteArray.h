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
//
// Cost: a new array is one allocation, the reference count and the bytes
// together (arrays of up to 48 bytes reuse blocks their thread freed
// before, a few list operations). Copying a handle adds a reference (one atomic increment); the
// last handle frees the array, without an atomic operation when it was the
// only one. A handle is as safe across threads as a shared_ptr: different
// handles to one array may be copied and destroyed concurrently.
#pragma once

#include "valdra/ToolkitExport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

namespace Valdra::Common::Toolkit::ByteDomain {

class VALDRA_TOOLKIT_EXPORT ByteArray {
 public:
  // A null array.
  ByteArray() noexcept = default;
  ByteArray(std::nullptr_t) noexcept {}  // NOLINT: null converts implicitly, as it does in .NET
  // A new array holding a copy of the given bytes.
  ByteArray(std::initializer_list<std::uint8_t> bytes);
  explicit ByteArray(std::span<const std::uint8_t> bytes);
  explicit ByteArray(const std::vector<std::uint8_t>& bytes);

  ByteArray(const ByteArray& other) noexcept : data_(other.data_), length_(other.length_) {
    if (data_ != nullptr) BlockOf(data_)->references.fetch_add(1, std::memory_order_relaxed);
  }
  ByteArray(ByteArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}
  ByteArray& operator=(const ByteArray& other) noexcept {
    ByteArray(other).swap(*this);
    return *this;
  }
  ByteArray& operator=(ByteArray&& other) noexcept {
    ByteArray(std::move(other)).swap(*this);
    return *this;
  }
  ~ByteArray() {
    if (data_ != nullptr) Release(data_);
  }

  // WithLength: a new array of `length` zero bytes. Throws
  // ArgumentOutOfRangeException for a negative length.
  static ByteArray WithLength(std::int64_t length);
  // FromText: a new array of the text's bytes (no terminator).
  static ByteArray FromText(std::string_view text);

  bool IsNull() const noexcept { return data_ == nullptr; }
  // Length: the number of bytes; 0 for a null array.
  std::int64_t Length() const noexcept { return static_cast<std::int64_t>(length_); }
  std::size_t size() const noexcept { return length_; }
  bool empty() const noexcept { return length_ == 0; }

  // Reading and writing the bytes. Indexing is unchecked, as with spans.
  std::span<const std::uint8_t> Span() const noexcept { return {data_, length_}; }
  std::span<std::uint8_t> MutableSpan() noexcept { return {data_, length_}; }
  const std::uint8_t* data() const noexcept { return data_; }
  std::uint8_t* data() noexcept { return data_; }
  const std::uint8_t* begin() const noexcept { return data_; }
  const std::uint8_t* end() const noexcept { return data_ + length_; }
  std::uint8_t operator[](std::size_t index) const noexcept { return data_[index]; }
  std::uint8_t& operator[](std::size_t index) noexcept { return data_[index]; }

  // ToVector: a copy of the bytes.
  std::vector<std::uint8_t> ToVector() const { return {begin(), end()}; }

  // IsSameObject: whether both handles refer to the same array (two null
  // handles are the same).
  bool IsSameObject(const ByteArray& other) const noexcept { return data_ == other.data_; }

  friend VALDRA_TOOLKIT_EXPORT bool operator==(const ByteArray& left, const ByteArray& right) noexcept;

 private:
  struct Uninitialised {};
  ByteArray(Uninitialised, std::size_t length);
  friend class ByteArrayFactory;

  // The head of an array's allocation; the bytes follow it, 16-byte aligned.
  struct alignas(16) Block {
    std::atomic<std::size_t> references;
    std::size_t length;  // of the bytes, for the deallocation
  };
  static Block* BlockOf(std::uint8_t* data) noexcept { return reinterpret_cast<Block*>(data) - 1; }
  // Drops one reference to the array at `data`, freeing it with the last.
  static void Release(std::uint8_t* data) noexcept;

  void swap(ByteArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(length_, other.length_);
  }

  std::uint8_t* data_ = nullptr;  // the bytes after the Block; null for a null array
  std::size_t length_ = 0;
};

// Prints "null" or the bytes as "[01 03 FF]", for test failure messages.
VALDRA_TOOLKIT_EXPORT std::ostream& operator<<(std::ostream& out, const ByteArray& bytes);

// ByteArrayFactory: allocation of arrays whose bytes the caller writes at
// once, without zeroing them first. For the helpers of this library.
class VALDRA_TOOLKIT_EXPORT ByteArrayFactory {
 public:
  ByteArrayFactory() = delete;
  // Uninitialised: a new array of `length` bytes of unspecified value.
  static ByteArray Uninitialised(std::size_t length) { return ByteArray(ByteArray::Uninitialised{}, length); }
};

}  // namespace Valdra::Common::Toolkit::ByteDomain
