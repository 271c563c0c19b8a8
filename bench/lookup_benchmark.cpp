// Look-ups by name that must not grow with what they search, in 10x steps
// of the work, one run: reading a data contract of 10 to 1,000 members
// (time per member), and finding the last of 10 to 1,000 operations of a
// contract by action and by name (time per look-up), and resolving
// prefixes in elements nested 10 to 10,000 deep with a new prefix on every
// level (time per level).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/internal/XmlNode.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/ContractDescription.h"

namespace LookupModel {

// Numbered("M", 3) is "M3", appended rather than written "M" + std::to_string(3),
// which GCC 12's -Wrestrict misreads at -O3.
inline std::string Numbered(const char* prefix, long long number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

using Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration;
using Valdra::Common::Toolkit::Platform::Serialization::DataContractAttribute;
using Valdra::Common::Toolkit::Platform::Serialization::DataMemberAttribute;

// A data contract of N members M0 to M<N-1>.
template <int N>
struct Contract {
  int Value = 7;
  static void DeclareType(TypeDeclaration<Contract>& type) {
    type.Attribute(DataContractAttribute(Numbered("Contract", N)));
    for (int i = 0; i < N; ++i) type.Property(Numbered("M", i), &Contract::Value, DataMemberAttribute());
  }
};

// A service contract of N operations Op0 to Op<N-1>.
template <int N>
struct IService {
  virtual ~IService() = default;
  virtual int Op(int value) = 0;
  static void DeclareType(TypeDeclaration<IService>& type) {
    type.Interface();
    for (int i = 0; i < N; ++i) type.Method(Numbered("Op", i), &IService::Op);
  }
};

}  // namespace LookupModel

namespace {

using LookupModel::Numbered;

using Valdra::Common::Toolkit::Platform::Reflection::Object;
using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::Platform::Serialization::DataContractSerializer;
using Valdra::Common::Toolkit::Platform::ServiceModel::ChannelDispatcher;
using Valdra::Common::Toolkit::Platform::ServiceModel::ContractDescription;

template <int N>
void BM_ReadContract_PerMember(benchmark::State& state) {
  const LookupModel::Contract<N> value;
  const auto element = DataContractSerializer::WriteObject(Object::Ref(value));
  const Type& type = Type::Of<LookupModel::Contract<N>>();
  for (auto _ : state) benchmark::DoNotOptimize(DataContractSerializer::ReadObject(element, type));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * N);
}
BENCHMARK(BM_ReadContract_PerMember<10>);
BENCHMARK(BM_ReadContract_PerMember<100>);
BENCHMARK(BM_ReadContract_PerMember<1000>);

template <int N>
void BM_WriteContract_PerMember(benchmark::State& state) {
  const LookupModel::Contract<N> value;
  for (auto _ : state) benchmark::DoNotOptimize(DataContractSerializer::WriteObject(Object::Ref(value)));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * N);
}
BENCHMARK(BM_WriteContract_PerMember<10>);
BENCHMARK(BM_WriteContract_PerMember<100>);
BENCHMARK(BM_WriteContract_PerMember<1000>);

template <int N>
void BM_FindLastOperationByAction(benchmark::State& state) {
  const ContractDescription& contract = ContractDescription::GetContract(Type::Of<LookupModel::IService<N>>());
  const std::string action = contract.Operations().back().Action();
  for (auto _ : state) benchmark::DoNotOptimize(contract.FindOperationByAction(action));
}
BENCHMARK(BM_FindLastOperationByAction<10>);
BENCHMARK(BM_FindLastOperationByAction<100>);
BENCHMARK(BM_FindLastOperationByAction<1000>);

template <int N>
void BM_DispatcherFindsLastOperation(benchmark::State& state) {
  const ChannelDispatcher dispatcher(Type::Of<LookupModel::IService<N>>(), "http://127.0.0.1/",
                                     Valdra::Common::Toolkit::Platform::ServiceModel::Channels::MessageVersion::Soap11);
  const std::string name = Numbered("Op", N - 1);
  for (auto _ : state) benchmark::DoNotOptimize(dispatcher.HasOperation(name, 1));
}
BENCHMARK(BM_DispatcherFindsLastOperation<10>);
BENCHMARK(BM_DispatcherFindsLastOperation<100>);
BENCHMARK(BM_DispatcherFindsLastOperation<1000>);

// What the reader does per element of such a document: the element's
// scope, then its own prefix and the outermost one (an i:nil, say).
void BM_NestedPrefixes_PerLevel(benchmark::State& state) {
  using Valdra::Common::Toolkit::Platform::Serialization::internal::NamespaceScope;
  const auto depth = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> prefixes;
  for (std::size_t i = 0; i < depth; ++i) prefixes.push_back(Numbered("p", i));
  const auto ns = std::make_shared<const std::string>("urn:nested");
  for (auto _ : state) {
    std::vector<std::shared_ptr<const NamespaceScope>> scopes;
    scopes.reserve(depth);
    std::shared_ptr<const NamespaceScope> scope;
    for (std::size_t i = 0; i < depth; ++i) {
      NamespaceScope::Bindings bindings;
      bindings.push_back({prefixes[i], ns});
      scope = std::make_shared<const NamespaceScope>(std::move(scope), std::move(bindings));
      benchmark::DoNotOptimize(scope->Lookup(prefixes[i]));
      benchmark::DoNotOptimize(scope->Lookup(prefixes[0]));
      scopes.push_back(scope);
    }
    // Released from the innermost out, without a deep recursion.
    scope.reset();
    while (!scopes.empty()) scopes.pop_back();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NestedPrefixes_PerLevel)->Arg(10)->Arg(100)->Arg(1000)->Arg(10'000);

}  // namespace

BENCHMARK_MAIN();
