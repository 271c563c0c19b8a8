#include "valdra/platform/threading/internal/MonitorRegistry.h"

#include "valdra/platform/threading/SynchronizationLockException.h"

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

MonitorRegistry& MonitorRegistry::Instance() {
  static MonitorRegistry* const instance = new MonitorRegistry();
  return *instance;
}

MonitorRegistry::Shard& MonitorRegistry::ShardFor(const void* obj) const {
  // Objects are usually aligned, so the low bits say little: mix the whole
  // address and take the top bits.
  auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(obj));
  bits ^= bits >> 29;
  bits *= 0x9E3779B97F4A7C15ULL;
  return shards_[static_cast<std::size_t>(bits >> 58) % kShardCount];
}

void MonitorRegistry::Enter(const void* obj) {
  Shard& shard = ShardFor(obj);
  std::unique_lock lock(shard.mutex);
  auto found = shard.monitors.find(obj);
  if (found == shard.monitors.end()) {
    if (shard.spareNodes.empty()) {
      found = shard.monitors.try_emplace(obj).first;
    } else {
      MonitorMap::node_type node = std::move(shard.spareNodes.back());
      shard.spareNodes.pop_back();
      node.key() = obj;
      found = shard.monitors.insert(std::move(node)).position;
    }
  }
  MonitorState& state = found->second;
  const std::thread::id self = std::this_thread::get_id();
  if (state.count != 0 && state.owner == self) {
    ++state.count;
    return;
  }
  if (state.count != 0) {
    // The state cannot be erased while this thread counts as a waiter.
    ++state.waiters;
    while (state.count != 0) {
      state.released.wait(lock);
      state.wakePending = false;
    }
    --state.waiters;
  }
  state.owner = self;
  state.count = 1;
}

void MonitorRegistry::Exit(const void* obj) {
  Shard& shard = ShardFor(obj);
  std::lock_guard lock(shard.mutex);
  const auto found = shard.monitors.find(obj);
  if (found == shard.monitors.end() || found->second.count == 0 ||
      found->second.owner != std::this_thread::get_id()) {
    throw SynchronizationLockException("The calling thread does not hold the monitor of this object.");
  }
  MonitorState& state = found->second;
  if (--state.count != 0) return;
  state.owner = std::thread::id();
  if (state.waiters != 0) {
    if (!state.wakePending) {
      state.wakePending = true;
      state.released.notify_one();
    }
  } else if (shard.spareNodes.size() < kSpareNodes) {
    // A freed state is as new: no owner, no count, no waiter, no wake.
    shard.spareNodes.push_back(shard.monitors.extract(found));
  } else {
    shard.monitors.erase(found);
  }
}

bool MonitorRegistry::IsEnteredByCurrentThread(const void* obj) const {
  Shard& shard = ShardFor(obj);
  std::lock_guard lock(shard.mutex);
  const auto found = shard.monitors.find(obj);
  return found != shard.monitors.end() && found->second.count != 0 &&
         found->second.owner == std::this_thread::get_id();
}

std::size_t MonitorRegistry::LiveCount() const {
  std::size_t count = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    count += shard.monitors.size();
  }
  return count;
}

std::size_t MonitorRegistry::WaiterCount(const void* obj) const {
  Shard& shard = ShardFor(obj);
  std::lock_guard lock(shard.mutex);
  const auto found = shard.monitors.find(obj);
  return found == shard.monitors.end() ? 0 : static_cast<std::size_t>(found->second.waiters);
}

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
