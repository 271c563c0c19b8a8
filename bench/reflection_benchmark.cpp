// The read paths of type descriptors that every reflective call takes:
// Type::Of for a type already met, GetType of a polymorphic object, the
// traits and the name, and the member lists of a declared type. The
// reference is a plain acquire load of a pointer, the least a published
// descriptor can cost. Also, in 10x steps of the work: GetProperty by name
// on types of 10 to 1,000 properties, and declaring a chain of 10 to 1,000
// derived types, each read as it is declared.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include "valdra/platform/reflection/PropertyInfo.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace BenchModel {

struct Shape {
  virtual ~Shape() = default;
  int Id = 1;
};
struct Circle : Shape {
  double Radius = 2.0;
};
// Declares itself on first use.
struct Described {
  int Value = 0;
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Described>& type) {
    type.Property("Value", &Described::Value);
  }
};

// N properties named P0 to P<N-1>.
template <int N>
struct Wide {
  int Value = 0;
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Wide>& type) {
    for (int i = 0; i < N; ++i) type.Property("P" + std::to_string(i), &Wide::Value);
  }
};

// Chains of derived types, one per length, each declaring itself on first use.
template <int Length, int I>
struct Chain : Chain<Length, I - 1> {
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Chain>& type) {
    type.template Bases<Chain<Length, I - 1>>();
  }
};
template <int Length>
struct Chain<Length, 0> {
  int Value = 0;
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Chain>& type) {
    type.Property("Value", &Chain::Value);
  }
};

}  // namespace BenchModel

VALDRA_TYPE(BenchModel::Shape, (), Id)
VALDRA_TYPE(BenchModel::Circle, (BenchModel::Shape), Radius)

namespace {

using Valdra::Common::Toolkit::Platform::Reflection::GetType;
using Valdra::Common::Toolkit::Platform::Reflection::Type;

void BM_Reference_AcquireLoad(benchmark::State& state) {
  static std::atomic<const void*> published{&state};
  for (auto _ : state) benchmark::DoNotOptimize(published.load(std::memory_order_acquire));
}
BENCHMARK(BM_Reference_AcquireLoad);

void BM_TypeOf(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(&Type::Of<BenchModel::Circle>());
}
BENCHMARK(BM_TypeOf);

void BM_GetType_StaticTypeIsExact(benchmark::State& state) {
  const BenchModel::Circle circle;
  for (auto _ : state) benchmark::DoNotOptimize(&GetType(circle));
}
BENCHMARK(BM_GetType_StaticTypeIsExact);

void BM_GetType_ThroughBaseReference(benchmark::State& state) {
  const BenchModel::Circle circle;
  const BenchModel::Shape& shape = circle;
  for (auto _ : state) benchmark::DoNotOptimize(&GetType(shape));
}
BENCHMARK(BM_GetType_ThroughBaseReference);

void BM_TraitsAndName(benchmark::State& state) {
  const Type& type = Type::Of<BenchModel::Circle>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(type.IsValueType());
    benchmark::DoNotOptimize(type.IsEnumerable());
    benchmark::DoNotOptimize(type.GetElementType());
    benchmark::DoNotOptimize(type.FullName().size());
  }
}
BENCHMARK(BM_TraitsAndName);

void BM_GetProperties_SelfDescribed(benchmark::State& state) {
  const Type& type = Type::Of<BenchModel::Described>();
  for (auto _ : state) benchmark::DoNotOptimize(type.GetProperties().size());
}
BENCHMARK(BM_GetProperties_SelfDescribed);

void BM_GetProperties_Inherited(benchmark::State& state) {
  const Type& type = Type::Of<BenchModel::Circle>();
  for (auto _ : state) benchmark::DoNotOptimize(type.GetProperties().size());
}
BENCHMARK(BM_GetProperties_Inherited);

template <int N>
void BM_GetProperty_ByName(benchmark::State& state) {
  const Type& type = Type::Of<BenchModel::Wide<N>>();
  std::string last = "P";  // appended: GCC 12's -Wrestrict misreads "P" + std::to_string(...) at -O3
  last += std::to_string(N - 1);
  for (auto _ : state) benchmark::DoNotOptimize(type.GetProperty(last));
}
BENCHMARK(BM_GetProperty_ByName<10>);
BENCHMARK(BM_GetProperty_ByName<100>);
BENCHMARK(BM_GetProperty_ByName<1000>);

// Declares the chain of `Length` types one after another, reading each
// one's properties as it is declared (its first use runs its declaration).
// A type can be declared only once, so this runs once; time per type.
template <int Length>
void BM_DeclareChain(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    [&]<int... I>(std::integer_sequence<int, I...>) {
      (benchmark::DoNotOptimize(Type::Of<BenchModel::Chain<Length, I>>().GetProperty("Value")), ...);
    }(std::make_integer_sequence<int, Length>());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / Length);
  }
}
BENCHMARK(BM_DeclareChain<10>)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeclareChain<100>)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeclareChain<1000>)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
