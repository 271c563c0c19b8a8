/*
 * Checks contract types when an endpoint is built, so a bad one fails there; the constructor
 * taking a binding delegates to the other, so both run the same checks.
 */
#include "valdra/platform/servicemodel/ServiceEndpoint.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::MessageVersion;
using Reflection::Type;

namespace {

void RequireInterface(const Type& type, const char* paramName) {
  if (!type.IsDeclared() || !type.IsInterface()) {
    throw ArgumentException("The contract type '" + type.FullName() + "' is not a declared interface.", paramName);
  }
}

}  // namespace

ServiceEndpoint::ServiceEndpoint(const Type& contractType, std::string address, MessageVersion version,
                                 const Type* callbackContractType)
    : contractType_(&contractType),
      callbackContractType_(callbackContractType),
      address_(std::move(address)),
      version_(version) {
  RequireInterface(contractType, "contractType");
  // A callback type passed in wins over the one the contract declares. When both are null the
  // endpoint has no callback contract and the next check is skipped.
  if (callbackContractType_ == nullptr) callbackContractType_ = ContractDescription::CallbackContractOf(contractType);
  if (callbackContractType_ != nullptr) RequireInterface(*callbackContractType_, "callbackContractType");
}

ServiceEndpoint::ServiceEndpoint(const Type& contractType, const Channels::Binding& binding, std::string address)
    : ServiceEndpoint(contractType, std::move(address), binding.MessageVersion()) {
  // Set only by this constructor: a null binding_ marks an endpoint as in-process.
  binding_ = std::make_shared<const Channels::Binding>(binding);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
