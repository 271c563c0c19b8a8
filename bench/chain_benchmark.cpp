// The cost of an exception's inner chain through fault promotion, per link:
// the record of the chain (WCFExceptionFaultBase), its data-contract tree,
// the tree's XML text, the log text of the exception, and the destruction
// of all of them, at 1,000 to 100,000 links. Google Benchmark fits the times
// to a complexity curve; a linear walk shows as O(N) with the same time per
// link at every length.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "valdra/log/internal/RecordText.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace {

using namespace Valdra::Common::Toolkit;
using Platform::Exception;
using Platform::Serialization::DataContractSerializer;
using WCF::WCFExceptionFaultBase;

std::shared_ptr<const Exception> Chain(std::int64_t length) {
  std::shared_ptr<const Exception> chain;
  for (std::int64_t level = length; level >= 1; --level) {
    chain = std::make_shared<Exception>("level " + std::to_string(level), std::move(chain),
                                        Platform::SourceLocation::Unknown());
  }
  return chain;
}

void BM_ChainRecordTreeAndXml(benchmark::State& state) {
  const Exception error("outer", Chain(state.range(0)), Platform::SourceLocation::Unknown());
  for (auto _ : state) {
    const WCFExceptionFaultBase record(error);
    const auto tree = DataContractSerializer::WriteObject(Platform::Reflection::Object::Ref(record));
    std::string xml = tree.ToXml();
    benchmark::DoNotOptimize(xml.data());
    const auto back = DataContractSerializer::ReadObject<WCFExceptionFaultBase>(tree);
    benchmark::DoNotOptimize(back.InnerException().get());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainRecordTreeAndXml)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ChainLogTextAndDestruction(benchmark::State& state) {
  for (auto _ : state) {
    const Exception error("outer", Chain(state.range(0)), Platform::SourceLocation::Unknown());
    std::string text = Log::internal::RecordText::Compose("failed", &error);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainLogTextAndDestruction)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
