/*
 * Ties a callback object to a service endpoint and carries callbacks to it through a dispatcher.
 * Construction checks the object against the callback contract and puts the behaviours declared on
 * its class in front; Open then runs the behaviours, and only after that does DispatchCallback
 * pass calls on. The state field guards this order.
 */
#include "valdra/platform/servicemodel/DuplexClientEndpoint.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/internal/BehaviorAttributes.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::BindingParameterCollection;
using Channels::Message;
using Reflection::Object;
using Reflection::Type;

// Runs inside the initializer list, so a null object is refused before the endpoint and dispatcher
// are built.
Object DuplexClientEndpoint::RequireCallbackInstance(Object callbackInstance) {
  if (callbackInstance.IsNull()) {
    throw ArgumentNullException("callbackInstance", "A duplex client needs an object that serves the callbacks.");
  }
  return callbackInstance;
}

// Turns the endpoint's nullable pointer into a reference for building the dispatcher, throwing
// where there is none.
const Type& DuplexClientEndpoint::CallbackContractOf(const ServiceEndpoint& endpoint) {
  if (endpoint.CallbackContractType() == nullptr) {
    throw ArgumentException("The contract '" + endpoint.ContractType().FullName() + "' has no callback contract.",
                            "endpoint");
  }
  return *endpoint.CallbackContractType();
}

// Members are initialized in declaration order: the dispatcher reads the already moved-in
// endpoint_, and runtime_ takes the finished dispatcher.
DuplexClientEndpoint::DuplexClientEndpoint(Object callbackInstance, ServiceEndpoint endpoint)
    : callbackInstance_(RequireCallbackInstance(std::move(callbackInstance))),
      endpoint_(std::move(endpoint)),
      // The callbacks' actions are named as the service contract's.
      callbackDispatcher_(ContractDescription::GetCallbackContract(endpoint_.ContractType(), CallbackContractOf(endpoint_)),
                          endpoint_.Address(), endpoint_.Version()),
      runtime_(callbackDispatcher_) {
  const Type& callbackType = callbackInstance_.GetType();
  if (!callbackDispatcher_.ContractType().IsAssignableFrom(callbackType)) {
    throw ArgumentException("The callback object of type '" + callbackType.FullName() +
                                "' does not implement the callback contract '" +
                                callbackDispatcher_.ContractType().FullName() + "'.",
                            "callbackInstance");
  }
  // Set only after the type check, so the dispatcher never holds an object that lacks the callback
  // contract.
  callbackDispatcher_.SetInstance(callbackInstance_);
  auto declared = internal::BehaviorAttributes<IEndpointBehavior>(callbackType);
  endpoint_.Behaviors().insert(endpoint_.Behaviors().begin(), declared.begin(), declared.end());
}

void DuplexClientEndpoint::Open() {
  // A closed or faulted endpoint cannot be reopened, so behaviours are applied at most once.
  if (state_ != CommunicationState::Created) {
    throw InvalidOperationException("Only a client endpoint that has not been opened can be opened.");
  }
  state_ = CommunicationState::Opening;
  try {
    const auto& behaviors = endpoint_.Behaviors();
    // Each phase finishes for the whole list before the next starts: with behaviours A and B, both
    // are validated before A adds parameters, so a failed validation leaves the runtime unchanged
    // by either.
    for (const auto& behavior : behaviors) behavior->Validate(endpoint_);
    BindingParameterCollection parameters;
    for (const auto& behavior : behaviors) behavior->AddBindingParameters(endpoint_, parameters);
    for (const auto& behavior : behaviors) behavior->ApplyClientBehavior(endpoint_, runtime_);
  } catch (...) {
    state_ = CommunicationState::Faulted;
    throw;
  }
  state_ = CommunicationState::Opened;
}

Message DuplexClientEndpoint::DispatchCallback(std::string_view operationName,
                                               std::span<const Object> arguments) const {
  if (state_ != CommunicationState::Opened) {
    throw InvalidOperationException("The duplex client endpoint is not open.");
  }
  return callbackDispatcher_.Dispatch(operationName, arguments);
}

Message DuplexClientEndpoint::DispatchCallback(std::string_view operationName,
                                               std::initializer_list<Object> arguments) const {
  // The explicit span selects the other overload; the list's array lives until the call returns.
  return DispatchCallback(operationName, std::span<const Object>(arguments.begin(), arguments.size()));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
