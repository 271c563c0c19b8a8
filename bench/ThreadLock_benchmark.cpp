// ThreadLock against the standard library's re-entrant mutex, measured in
// the same run: an uncontended lock and release on one object, the same
// re-entered three deep, on a fresh object each time (a monitor created and
// freed per lock), and contended by several threads on one object. Also the
// cost of a lock while the thread holds 1 to 1,000 other monitors.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "valdra/sundry/ThreadLock.h"

namespace {

using Valdra::Common::Toolkit::Sundry::ThreadLock;

void BM_RecursiveMutex_SameObject(benchmark::State& state) {
  static std::recursive_mutex mutex;
  for (auto _ : state) {
    std::lock_guard guard(mutex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecursiveMutex_SameObject)->ThreadRange(1, 8)->UseRealTime();

void BM_ThreadLock_SameObject(benchmark::State& state) {
  static int account = 0;
  for (auto _ : state) {
    auto guard = ThreadLock::Lock(&account);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThreadLock_SameObject)->ThreadRange(1, 8)->UseRealTime();

void BM_RecursiveMutex_ThreeDeep(benchmark::State& state) {
  static std::recursive_mutex mutex;
  for (auto _ : state) {
    std::lock_guard outer(mutex);
    std::lock_guard middle(mutex);
    std::lock_guard inner(mutex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecursiveMutex_ThreeDeep);

void BM_ThreadLock_ThreeDeep(benchmark::State& state) {
  static int account = 0;
  for (auto _ : state) {
    auto outer = ThreadLock::Lock(&account);
    auto middle = ThreadLock::Lock(&account);
    auto inner = ThreadLock::Lock(&account);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThreadLock_ThreeDeep);

// Lock and Dispose spelled out, as the figure is quoted.
void BM_ThreadLock_LockDispose(benchmark::State& state) {
  static int account = 0;
  for (auto _ : state) {
    auto guard = ThreadLock::Lock(&account);
    benchmark::ClobberMemory();
    guard.Dispose();
  }
}
BENCHMARK(BM_ThreadLock_LockDispose);

void BM_ThreadLock_FreshObjectEachTime(benchmark::State& state) {
  constexpr std::size_t kObjects = 1 << 16;
  const auto objects = std::make_unique<char[]>(kObjects);
  std::size_t next = 0;
  for (auto _ : state) {
    auto guard = ThreadLock::Lock(&objects[next++ % kObjects]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThreadLock_FreshObjectEachTime);

// A thread that already holds `range(0)` monitors re-enters the first and
// a middle one it took and exits them out of order (neither is the most
// recent): each should cost the same however many are held.
void BM_ThreadLock_WhileHoldingMany(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto objects = std::make_unique<int[]>(count);
  std::vector<ThreadLock> held;
  held.reserve(count);
  for (std::size_t i = 0; i < count; ++i) held.push_back(ThreadLock::Lock(&objects[i]));
  for (auto _ : state) {
    auto first = ThreadLock::Lock(&objects[0]);
    auto middle = ThreadLock::Lock(&objects[count / 2]);
    benchmark::ClobberMemory();
    first.Dispose();  // out of order
  }
}
BENCHMARK(BM_ThreadLock_WhileHoldingMany)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
