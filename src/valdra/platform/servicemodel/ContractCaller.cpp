/*
 * Carries a contract call, given by name or by member function, through one message exchange. Both
 * routes meet in the span form of Invoke, which finds the operation in the contract's cached
 * description, has the formatter write the request, finishes its addressing headers and passes it
 * to the subclass's SendOneWay or SendRequest. The caller itself holds only a pointer to the
 * contract type, so that Type must outlive it.
 */
#include "valdra/platform/servicemodel/ContractCaller.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::AddressingVersion;
using Channels::Message;
using Reflection::Object;

// The subclass checks the contract: a factory first asks whether every
// part can be carried, which names a faulty declaration best.
ContractCaller::ContractCaller(const Reflection::Type& contractType) : contractType_(&contractType) {}

ContractCaller::~ContractCaller() = default;

Object ContractCaller::Invoke(std::string_view operationName, std::span<const Object> arguments) {
  const ContractDescription& contract = ContractDescription::GetContract(*contractType_);
  const OperationDescription* operation = contract.FindOperation(operationName);
  if (operation == nullptr) {
    throw ArgumentException("The contract '" + contract.Name() + "' has no operation '" + std::string(operationName) +
                                "'.",
                            "operationName");
  }
  // The formatter checks the number and types of the arguments here, so a call that does not fit
  // throws before anything is sent.
  Message request = DataContractOperationFormatter::SerializeRequest(RequestVersion(), *operation, arguments);
  if (request.Version().Addressing() == AddressingVersion::WSAddressing10) {
    if (std::string to = RequestTo(); !to.empty()) request.Headers().SetTo(std::move(to));
  }
  // The formatter gives every WS-Addressing 1.0 request a MessageID and a ReplyTo without asking
  // whether it is one-way, so they are taken off again here.
  if (operation->IsOneWay()) {
    // Nothing answers a one-way message, so it names nothing to answer to.
    request.Headers().SetMessageId({});
    request.Headers().SetReplyTo({});
    SendOneWay(request);
    return Object();
  }
  // A fault leaves DeserializeReply as an exception, so a returned value is always a result.
  const Message reply = SendRequest(request);
  return DataContractOperationFormatter::DeserializeReply(*operation, reply);
}

Object ContractCaller::Invoke(std::string_view operationName, std::initializer_list<Object> arguments) {
  return Invoke(operationName, std::span<const Object>(arguments.begin(), arguments.size()));
}

void ContractCaller::RequireResult(std::string_view operationName) const {
  const ContractDescription& contract = ContractDescription::GetContract(*contractType_);
  const OperationDescription* operation = contract.FindOperation(operationName);
  if (operation != nullptr && operation->ReturnType() == nullptr) {
    throw InvalidOperationException("The operation '" + std::string(operationName) + "' of the contract '" +
                                    contract.Name() + "' returns nothing; call it as Invoke<void>, or with Call.");
  }
}

Object ContractCaller::InvokeFunction(const std::type_info& functionType, const void* function,
                                      std::span<const Object> arguments) {
  const ContractDescription& contract = ContractDescription::GetContract(*contractType_);
  // Operation names are unique within a description, so the call by name reaches the operation
  // matched here. An overload whose name was already taken is not in Operations() and cannot be
  // matched.
  for (const OperationDescription& operation : contract.Operations()) {
    if (operation.Method().Calls(functionType, function)) return Invoke(operation.Name(), arguments);
  }
  throw ArgumentException("The member function is no operation of the contract '" + contract.Name() +
                              "': declare it with Method(...) in the contract's type declaration.",
                          "operation");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
