#include "valdra/bytedomain/ByteArray.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>

#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::ByteDomain {

namespace {

// Small arrays (check bytes, frame heads) are made and dropped at a high
// rate, and a general-purpose malloc and free cost several times a short
// CRC. Each thread therefore keeps a few freed small blocks for its next
// arrays: a block freed on one thread may serve the next array of that
// thread, as any heap block may. Under AddressSanitizer the cache is off, so
// that a use after free is still caught.
constexpr std::size_t kSmallBlockSize = 64;  // the head and up to 48 bytes
constexpr std::size_t kCachedBlocks = 32;    // per thread: 2 KiB at most

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCacheSmallBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCacheSmallBlocks = false;
#else
constexpr bool kCacheSmallBlocks = true;
#endif
#else
constexpr bool kCacheSmallBlocks = true;
#endif

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so that it stays usable while the thread's other
// thread-local objects are destroyed; SmallBlockCacheOwner empties it.
struct SmallBlockCache {
  FreeBlock* head = nullptr;
  std::size_t count = 0;
  bool registered = false;  // the owner below exists for this thread
  bool closed = false;      // the thread is ending: free blocks at once
};

thread_local SmallBlockCache smallBlocks;

struct SmallBlockCacheOwner {
  ~SmallBlockCacheOwner() {
    smallBlocks.closed = true;
    while (smallBlocks.head != nullptr) {
      FreeBlock* block = smallBlocks.head;
      smallBlocks.head = block->next;
      ::operator delete(static_cast<void*>(block));
    }
    smallBlocks.count = 0;
  }
};

void* AllocateBlock(std::size_t size) {
  if (kCacheSmallBlocks && size <= kSmallBlockSize) {
    SmallBlockCache& cache = smallBlocks;
    if (cache.head != nullptr) {
      FreeBlock* block = cache.head;
      cache.head = block->next;
      --cache.count;
      return block;
    }
    return ::operator new(kSmallBlockSize);
  }
  return ::operator new(size);
}

void FreeBlockOf(void* memory, std::size_t size) noexcept {
  if (kCacheSmallBlocks && size <= kSmallBlockSize) {
    SmallBlockCache& cache = smallBlocks;
    if (!cache.registered) {
      // Registers the owner's destructor for this thread.
      thread_local SmallBlockCacheOwner owner;
      (void)owner;
      cache.registered = true;
    }
    if (!cache.closed && cache.count < kCachedBlocks) {
      cache.head = ::new (memory) FreeBlock{cache.head};
      ++cache.count;
      return;
    }
  }
  ::operator delete(memory);
}

}  // namespace

ByteArray::ByteArray(Uninitialised, std::size_t length) : length_(length) {
  // An empty array still owns an allocation (the head alone) so that it is
  // not null.
  static_assert(alignof(Block) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  if (length > static_cast<std::size_t>(PTRDIFF_MAX) - sizeof(Block)) throw std::bad_alloc();
  void* memory = AllocateBlock(sizeof(Block) + length);
  Block* block = ::new (memory) Block{1, length};
  data_ = reinterpret_cast<std::uint8_t*>(block + 1);
}

void ByteArray::Release(std::uint8_t* data) noexcept {
  Block* block = BlockOf(data);
  // The only handle cannot be copied by anyone else meanwhile, so it may free
  // the array without the atomic decrement; the acquire pairs with the
  // release of other handles' decrements.
  if (block->references.load(std::memory_order_acquire) != 1 &&
      block->references.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  const std::size_t size = sizeof(Block) + block->length;
  block->~Block();
  FreeBlockOf(block, size);
}

ByteArray::ByteArray(std::initializer_list<std::uint8_t> bytes)
    : ByteArray(std::span<const std::uint8_t>(bytes.begin(), bytes.size())) {}

ByteArray::ByteArray(std::span<const std::uint8_t> bytes) : ByteArray(Uninitialised{}, bytes.size()) {
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

ByteArray::ByteArray(const std::vector<std::uint8_t>& bytes) : ByteArray(std::span<const std::uint8_t>(bytes)) {}

ByteArray ByteArray::WithLength(std::int64_t length) {
  if (length < 0) throw Platform::ArgumentOutOfRangeException("length", "The length of a byte array cannot be negative.");
  ByteArray array(Uninitialised{}, static_cast<std::size_t>(length));
  if (length > 0) std::memset(array.data_, 0, array.length_);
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
