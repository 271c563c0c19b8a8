// The cost of long inner chains, per link, at 1,000 to 100,000 links:
//
// - BM_DeepRecordWriteXmlRead: a fault record 100,000 records deep (as a
//   peer may send one) written by the serializer to its data-contract tree,
//   the tree's XML text, the tree read back into a record, and the
//   destruction of all of them;
// - BM_ChainLogTextAndDestruction: an exception chain made, its log text,
//   and its destruction;
// - BM_ChainFaultRecord: the fault record made from an exception chain,
//   which keeps the chain's first WCFExceptionFaultBase::MaxInnerRecords()
//   links whatever its length;
// - BM_FaultRecordByCap: the same record of a 100,000-link chain with the
//   cap at 26 (the old default, the reference), 122 (the default) and
//   1018 (the deepest this library's reader can be set to read): time per
//   record kept.
//
// Google Benchmark fits the times to a complexity curve; a linear walk shows
// as O(N) with the same time per link at every length.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "valdra/log/internal/RecordText.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

#include "support/DeepRecordTree.h"

namespace {

using namespace Valdra::Common::Toolkit;
using Platform::Exception;
using Platform::Serialization::DataContractElement;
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

void BM_DeepRecordWriteXmlRead(benchmark::State& state) {
  const auto record = DataContractSerializer::ReadObject<WCFExceptionFaultBase>(TestSupport::DeepRecordTree(state.range(0)));
  for (auto _ : state) {
    const auto tree = DataContractSerializer::WriteObject(Platform::Reflection::Object::Ref(record));
    std::string xml = tree.ToXml();
    benchmark::DoNotOptimize(xml.data());
    const auto back = DataContractSerializer::ReadObject<WCFExceptionFaultBase>(tree);
    benchmark::DoNotOptimize(back.InnerException().get());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeepRecordWriteXmlRead)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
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

void BM_ChainFaultRecord(benchmark::State& state) {
  const Exception error("outer", Chain(state.range(0)), Platform::SourceLocation::Unknown());
  for (auto _ : state) {
    const WCFExceptionFaultBase record(error);
    benchmark::DoNotOptimize(record.InnerException().get());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainFaultRecord)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)
    ->Complexity();

void BM_FaultRecordByCap(benchmark::State& state) {
  const Exception error("outer", Chain(100000), Platform::SourceLocation::Unknown());
  WCFExceptionFaultBase::SetMaxInnerRecords(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const WCFExceptionFaultBase record(error);
    benchmark::DoNotOptimize(record.InnerException().get());
  }
  WCFExceptionFaultBase::SetMaxInnerRecords(WCFExceptionFaultBase::DefaultMaxInnerRecords);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FaultRecordByCap)->Arg(26)->Arg(122)->Arg(1018)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
