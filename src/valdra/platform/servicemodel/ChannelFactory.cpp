#include "valdra/platform/servicemodel/ChannelFactory.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/LoggingTransportEventSink.h"
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"
#include "valdra/platform/servicemodel/internal/ContractCheck.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

ChannelFactoryBase::ChannelFactoryBase(const Reflection::Type& contractType, const Channels::Binding& binding,
                                       std::string address)
    : contractType_(&contractType) {
  // Refuses a type that is no contract, or a contract no call can carry,
  // now rather than at the first call.
  internal::ContractCheck::RequireCarriable(contractType);
  (void)ContractDescription::GetContract(contractType);
  channel_ = std::make_unique<Channels::HttpRequestChannel>(binding, std::move(address),
                                                            LoggingTransportEventSink::Instance());
}

ChannelFactoryBase::~ChannelFactoryBase() = default;

Reflection::Object ChannelFactoryBase::Invoke(std::string_view operationName,
                                              std::span<const Reflection::Object> arguments) {
  const ContractDescription& contract = ContractDescription::GetContract(*contractType_);
  const OperationDescription* operation = contract.FindOperation(operationName);
  if (operation == nullptr) {
    throw ArgumentException("The contract '" + contract.Name() + "' has no operation '" + std::string(operationName) +
                                "'.",
                            "operationName");
  }
  Channels::Message request =
      DataContractOperationFormatter::SerializeRequest(Binding().MessageVersion(), *operation, arguments);
  if (request.Version().Addressing() == Channels::AddressingVersion::WSAddressing10) request.Headers().SetTo(Address());
  const Channels::Message reply = channel_->Request(request);
  return DataContractOperationFormatter::DeserializeReply(*operation, reply);
}

void ChannelFactoryBase::RequireResult(std::string_view operationName) const {
  const ContractDescription& contract = ContractDescription::GetContract(*contractType_);
  const OperationDescription* operation = contract.FindOperation(operationName);
  if (operation != nullptr && operation->ReturnType() == nullptr) {
    throw InvalidOperationException("The operation '" + std::string(operationName) + "' of the contract '" +
                                    contract.Name() + "' returns nothing; call it as Invoke<void>, or with Call.");
  }
}

Reflection::Object ChannelFactoryBase::InvokeFunction(const std::type_info& functionType, const void* function,
                                                      std::span<const Reflection::Object> arguments) {
  const ContractDescription& contract = ContractDescription::GetContract(*contractType_);
  for (const OperationDescription& operation : contract.Operations()) {
    if (operation.Method().Calls(functionType, function)) return Invoke(operation.Name(), arguments);
  }
  throw ArgumentException("The member function is no operation of the contract '" + contract.Name() +
                              "': declare it with Method(...) in the contract's type declaration.",
                          "operation");
}

Reflection::Object ChannelFactoryBase::Invoke(std::string_view operationName,
                                              std::initializer_list<Reflection::Object> arguments) {
  return Invoke(operationName, std::span<const Reflection::Object>(arguments.begin(), arguments.size()));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
