// ThreadLock against the standard library's re-entrant mutex, measured in
// the same run: an uncontended lock and release on one object, the same
// re-entered three deep, on a fresh object each time (a monitor created and
// freed per lock), and contended by several threads on one object.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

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

}  // namespace

BENCHMARK_MAIN();
