// MonitorRegistry: the table of live monitors behind Monitor, keyed by
// object address.
//
// The table is split into shards, each a mutex and a hash map from address
// to monitor state, so that threads locking unrelated objects rarely meet.
// A monitor state is created on first entry and erased when its last owner
// exits with no thread waiting, which keeps the table as small as the number
// of objects locked or waited for at this moment.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Valdra::Common::Toolkit::Platform::Threading::internal {

class MonitorRegistry {
 public:
  // Instance: the process's registry. It is never destroyed, so that locks
  // taken by the destructors of other static objects stay valid.
  static MonitorRegistry& Instance();

  MonitorRegistry(const MonitorRegistry&) = delete;
  MonitorRegistry& operator=(const MonitorRegistry&) = delete;

  void Enter(const void* obj);
  // Exit: throws SynchronizationLockException when the calling thread does
  // not hold the monitor; nothing changes then.
  void Exit(const void* obj);
  bool IsEnteredByCurrentThread(const void* obj) const;
  std::size_t LiveCount() const;
  // WaiterCount: the threads blocked in Enter on `obj`'s monitor.
  std::size_t WaiterCount(const void* obj) const;

 private:
  MonitorRegistry() = default;

  struct MonitorState {
    std::thread::id owner;
    std::uint64_t count = 0;  // entries of the owner; 0 when free
    std::uint64_t waiters = 0;
    std::condition_variable released;
  };

  struct alignas(64) Shard {
    mutable std::mutex mutex;
    std::unordered_map<const void*, std::unique_ptr<MonitorState>> monitors;
  };

  static constexpr std::size_t kShardCount = 64;

  Shard& ShardFor(const void* obj) const;

  mutable std::array<Shard, kShardCount> shards_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
