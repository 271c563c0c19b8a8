// MonitorRegistry: the table of live monitors behind Monitor, keyed by
// object address.
//
// The table is split into shards, each a mutex and a hash map from address
// to monitor state, so that threads locking unrelated objects rarely meet.
// A monitor state is created on first entry and erased when its last owner
// exits with no thread waiting, which keeps the table as small as the number
// of objects locked or waited for at this moment (plus a few spare nodes per
// shard, kept so that a lock on a new object allocates nothing).
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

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
    // A waiter has been woken and has not run yet: further exits need not
    // wake another one (each wake is a system call).
    bool wakePending = false;
    std::condition_variable released;
  };

  using MonitorMap = std::unordered_map<const void*, MonitorState>;

  struct alignas(64) Shard {
    mutable std::mutex mutex;
    // Map nodes do not move, so a waiter may keep a reference to its state.
    MonitorMap monitors;
    // Nodes of freed monitors kept for reuse, so that locking objects in
    // turn allocates nothing; at most kSpareNodes per shard.
    std::vector<MonitorMap::node_type> spareNodes;
  };

  static constexpr std::size_t kShardCount = 64;
  static constexpr std::size_t kSpareNodes = 4;

  Shard& ShardFor(const void* obj) const;

  mutable std::array<Shard, kShardCount> shards_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Threading::internal
