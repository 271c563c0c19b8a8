// ContractDescription: a service contract (a declared interface) as the
// wire sees it: its name, namespace and operations.
//
//   const ContractDescription& contract = ContractDescription::GetContract(Type::Of<Shop::IShopService>());
//   const OperationDescription* get = contract.FindOperation("Get");
//   get->Action();   // "http://tempuri.org/IShopService/Get"
//
// The operations are the methods declared with their function on the
// interface and on the interfaces it inherits (in GetInterfaces order),
// each under the name and namespace of the interface that declares it, as
// .NET does. A name declared twice (overloads, or a method redeclared in a
// derived interface) is one operation: the first found. Methods known by
// name only are no operations. The contract's name and namespace come from
// its ServiceContractAttribute, as do its callback contract and session
// mode; an operation is one-way when its OperationContractAttribute says so.
//
// Descriptions are built once per contract type and kept for the life of
// the program; GetContract is thread-safe.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/OperationDescription.h"
#include "valdra/platform/servicemodel/SessionMode.h"
#include "valdra/platform/servicemodel/internal/TextKeyed.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ContractDescription {
 public:
  // GetContract: the description of `contractType`. ArgumentException when
  // it is not a declared interface. Runtime cost: O(1) after the first call
  // for a type (a look-up under a lock).
  static const ContractDescription& GetContract(const Reflection::Type& contractType);

  const Reflection::Type& ContractType() const noexcept { return *contractType_; }
  // Name: "IShopService", or the ServiceContractAttribute's name.
  const std::string& Name() const noexcept { return name_; }
  // Namespace: "http://tempuri.org/", or the ServiceContractAttribute's.
  const std::string& Namespace() const noexcept { return namespace_; }
  const std::vector<OperationDescription>& Operations() const noexcept { return operations_; }
  // CallbackContract: the interface a duplex contract's clients implement
  // (ServiceContractAttribute::WithCallbackContract), or null.
  const Reflection::Type* CallbackContract() const noexcept { return callbackContract_; }
  // IsDuplex: the contract has a callback contract.
  bool IsDuplex() const noexcept { return callbackContract_ != nullptr; }
  ServiceModel::SessionMode SessionMode() const noexcept { return sessionMode_; }

  // FindOperation: the operation of that name, or null. O(1) on average.
  const OperationDescription* FindOperation(std::string_view name) const noexcept;
  // FindOperationByAction: the operation whose request action is `action`,
  // or null. O(1) on average.
  const OperationDescription* FindOperationByAction(std::string_view action) const noexcept;

  // ContractName, ContractNamespace: the name and namespace an interface
  // declares (or its defaults), for any declared interface.
  static std::string ContractName(const Reflection::Type& contractType);
  static std::string ContractNamespace(const Reflection::Type& contractType);
  // CallbackContractOf: the callback contract an interface declares, or null.
  static const Reflection::Type* CallbackContractOf(const Reflection::Type& contractType);

  explicit ContractDescription(const Reflection::Type& contractType);

 private:
  const Reflection::Type* contractType_;
  std::string name_;
  std::string namespace_;
  const Reflection::Type* callbackContract_;
  ServiceModel::SessionMode sessionMode_ = ServiceModel::SessionMode::Allowed;
  std::vector<OperationDescription> operations_;
  // Positions in operations_ by name and by request action.
  internal::TextKeyed<std::size_t> byName_;
  internal::TextKeyed<std::size_t> byAction_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
