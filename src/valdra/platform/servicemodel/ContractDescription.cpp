/*
 * Builds the table of a contract's operations and keeps one per interface type. GetContract
 * constructs a description on first use; the constructor reads the attributes, walks the interface
 * and those it inherits, and fills the operation list together with two indexes, by name and by
 * request action. The indexes hold positions in the list, which does not change after
 * construction, so the pointers the Find methods return last as long as the description.
 */
#include "valdra/platform/servicemodel/ContractDescription.h"

#include <map>
#include <memory>
#include <mutex>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/OperationContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Reflection::MethodInfo;
using Reflection::ParameterInfo;
using Reflection::Type;
using Serialization::DataContractSerializer;

namespace {

// Keeps the order of GetParameters, which SerializeRequest relies on when it walks parts and
// parameters with one index. A parameter without a name whose Position() is 1 becomes "arg1".
std::vector<MessagePartDescription> PartsOf(const MethodInfo& method) {
  std::vector<MessagePartDescription> parts;
  for (const ParameterInfo& parameter : method.GetParameters()) {
    std::string name = parameter.Name().empty() ? "arg" + std::to_string(parameter.Position()) : parameter.Name();
    parts.push_back({std::move(name), &parameter.ParameterType(), parameter.AcceptsNull()});
  }
  return parts;
}

std::vector<FaultDescription> FaultsOf(const MethodInfo& method, const std::string& actionBase) {
  std::vector<FaultDescription> faults;
  for (const auto& contract : method.GetCustomAttributes<FaultContractAttribute>()) {
    FaultDescription fault;
    fault.DetailType = &contract->DetailType();
    fault.DetailName = DataContractSerializer::GetContractName(contract->DetailType());
    fault.Action = actionBase + fault.DetailName.Name() + "Fault";
    fault.ThrowTyped = contract->TypedThrower();
    faults.push_back(std::move(fault));
  }
  return faults;
}

// A method without the attribute is request and reply; when there are several, the first decides.
bool IsOneWay(const MethodInfo& method) {
  const auto marks = method.GetCustomAttributes<OperationContractAttribute>();
  return !marks.empty() && marks.front()->IsOneWay();
}

}  // namespace

const Type* ContractDescription::CallbackContractOf(const Type& contractType) {
  const auto marks = contractType.GetCustomAttributes<ServiceContractAttribute>();
  return marks.empty() ? nullptr : marks.front()->CallbackContract();
}

std::string ContractDescription::ContractName(const Type& contractType) {
  const auto marks = contractType.GetCustomAttributes<ServiceContractAttribute>();
  // The attribute may be present without a name, so both are tested before the type's own name is
  // used.
  if (!marks.empty() && marks.front()->Name()) return *marks.front()->Name();
  return contractType.Name();
}

std::string ContractDescription::ContractNamespace(const Type& contractType) {
  const auto marks = contractType.GetCustomAttributes<ServiceContractAttribute>();
  if (!marks.empty() && marks.front()->Namespace()) return *marks.front()->Namespace();
  return std::string(ServiceContractAttribute::DefaultNamespace);
}

ContractDescription::ContractDescription(const Type& contractType)
    : contractType_(&contractType),
      name_(ContractName(contractType)),
      namespace_(ContractNamespace(contractType)),
      callbackContract_(CallbackContractOf(contractType)) {
  // Throwing here leaves nothing in GetContract's map, since the entry is added only after
  // construction succeeds; a later call for the same type tries again and fails the same way.
  if (!contractType.IsInterface()) {
    throw ArgumentException("The contract type '" + contractType.FullName() + "' is not a declared interface.",
                            "contractType");
  }
  if (const auto marks = contractType.GetCustomAttributes<ServiceContractAttribute>(); !marks.empty()) {
    sessionMode_ = marks.front()->SessionMode();
  }
  // The interface itself comes first, so its own declaration of a name wins over an inherited one.
  std::vector<const Type*> contracts{&contractType};
  for (const Type* inherited : contractType.GetInterfaces()) contracts.push_back(inherited);
  for (const Type* contract : contracts) {
    const std::string name = ContractName(*contract);
    const std::string ns = ContractNamespace(*contract);
    for (const MethodInfo* method : contract->GetMethods()) {
      // CanInvoke is asked first, so that a method known by name only does not take the name from
      // an invocable one. try_emplace records the position that emplace_back fills below; index
      // and list must therefore grow in step. Positions stay right when the vector reallocates, as
      // pointers would not.
      if (!method->CanInvoke() || !byName_.try_emplace(method->Name(), operations_.size()).second) continue;
      // As .NET joins them: a '/' between namespace and name unless the
      // namespace ends with one.
      const std::string actionBase = ns + (ns.ends_with('/') ? "" : "/") + name + "/" + method->Name();
      byAction_.try_emplace(actionBase, operations_.size());
      operations_.emplace_back(method->Name(), ns, actionBase, actionBase + "Response", *method, PartsOf(*method),
                               FaultsOf(*method, actionBase), IsOneWay(*method));
    }
  }
}

const ContractDescription& ContractDescription::GetContract(const Type& contractType) {
  static std::mutex mutex;
  static std::map<const Type*, std::unique_ptr<const ContractDescription>> contracts;
  // Held while a description is built too, so threads asking for a new type at once share one. The
  // mutex is not recursive: the constructor must not call GetContract.
  std::lock_guard lock(mutex);
  auto found = contracts.find(&contractType);
  if (found == contracts.end()) {
    found = contracts.emplace(&contractType, std::make_unique<const ContractDescription>(contractType)).first;
  }
  return *found->second;
}

const OperationDescription* ContractDescription::FindOperation(std::string_view name) const noexcept {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &operations_[found->second];
}

const OperationDescription* ContractDescription::FindOperationByAction(std::string_view action) const noexcept {
  // The first operation with that action, as a search in order finds it.
  const auto found = byAction_.find(action);
  return found == byAction_.end() ? nullptr : &operations_[found->second];
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
