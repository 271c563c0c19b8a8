#include "valdra/platform/threading/internal/HeldMonitors.h"

#include <algorithm>
#include <memory>

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

constinit thread_local HeldMonitors heldMonitors{};

namespace {

// Frees the heap arrays of a thread that held many monitors at once when
// the thread ends.
struct HeldMonitorsOwner {
  ~HeldMonitorsOwner() {
    delete[] heldMonitors.index;
    heldMonitors.index = nullptr;
    heldMonitors.indexCapacity = 0;
    heldMonitors.indexed = false;
    if (heldMonitors.more == nullptr) return;
    const std::size_t keep = std::min(heldMonitors.size, HeldMonitors::kInline);
    // Monitors still held when the thread ends stay held; only their
    // records go, and the inline ones are kept for any later use here.
    std::copy(heldMonitors.more, heldMonitors.more + keep, heldMonitors.inlineEntries);
    delete[] heldMonitors.more;
    heldMonitors.more = nullptr;
    heldMonitors.size = keep;
  }
};

void RegisterOwner() {
  thread_local HeldMonitorsOwner owner;  // registers the clean-up at thread end
  (void)owner;
}

}  // namespace

void HeldMonitors::ReserveOne() {
  if (size >= kScan && (!indexed || (size + 1) * 2 > indexCapacity)) BuildIndex(size + 1);
  if (size < Capacity()) return;
  const std::size_t capacity = Capacity() * 2;
  auto grown = std::make_unique<HeldMonitor[]>(capacity);
  std::copy(Data(), Data() + size, grown.get());
  if (more == nullptr) RegisterOwner();
  delete[] more;
  more = grown.release();
  moreCapacity = capacity;
}

void HeldMonitors::BuildIndex(std::size_t count) {
  std::size_t capacity = 64;
  while (capacity < count * 4) capacity *= 2;
  if (capacity != indexCapacity) {
    auto fresh = std::make_unique<std::uint32_t[]>(capacity);
    if (index == nullptr) RegisterOwner();
    delete[] index;
    index = fresh.release();
    indexCapacity = capacity;
  }
  std::fill(index, index + indexCapacity, 0u);
  indexed = true;
  for (std::size_t i = 0; i < size; ++i) *IndexSlot(Data()[i].obj) = static_cast<std::uint32_t>(i + 1);
}

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
