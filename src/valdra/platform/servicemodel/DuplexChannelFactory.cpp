/*
 * Joins a calling channel factory to a callback endpoint built from the same contract, binding and
 * address. Construction hands the endpoint's callback dispatcher to the base; opening runs the
 * endpoint's behaviours first.
 */
#include "valdra/platform/servicemodel/DuplexChannelFactory.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

DuplexChannelFactoryBase::DuplexChannelFactoryBase(const InstanceContext& callbackInstance,
                                                   const Reflection::Type& contractType,
                                                   const Channels::Binding& binding, std::string address)
    : DuplexChannelFactoryBase(callbackInstance, contractType, binding, std::move(address), nullptr) {}

// The address is copied into the base, not moved, because the endpoint is built from it
// afterwards.
DuplexChannelFactoryBase::DuplexChannelFactoryBase(const InstanceContext& callbackInstance,
                                                   const Reflection::Type& contractType,
                                                   const Channels::Binding& binding, std::string address,
                                                   SessionOpener opener)
    : ChannelFactoryBase(contractType, binding, address, std::move(opener)),
      endpoint_(callbackInstance.CallbackInstance(), ServiceEndpoint(contractType, binding, address)) {
  SetCallbackDispatcher(&endpoint_.CallbackDispatcher());
}

// Members are destroyed before the base class, so leaving the close to the base would let a
// session outlive the dispatcher it was given.
DuplexChannelFactoryBase::~DuplexChannelFactoryBase() { Close(); }

void DuplexChannelFactoryBase::OnOpening() {
  // Open throws unless the state is Created, so an endpoint already opened through
  // ClientEndpoint() is left as it is.
  if (endpoint_.State() == CommunicationState::Created) endpoint_.Open();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
