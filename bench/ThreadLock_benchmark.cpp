// ThreadLock against the standard library's re-entrant mutex, measured in
// the same run: an uncontended lock and release on one object, on a fresh
// object each time (a monitor created and freed per lock), and contended by
// several threads on one object.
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
