// The read paths of type descriptors that every reflective call takes:
// Type::Of for a type already met, GetType of a polymorphic object, the
// traits and the name, and the member lists of a declared type. The
// reference is a plain acquire load of a pointer, the least a published
// descriptor can cost.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();
