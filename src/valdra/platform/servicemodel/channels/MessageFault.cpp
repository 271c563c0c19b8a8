/*
 * Makes faults from their parts or copies one out of a message, and guards access to the optional
 * detail. The template GetDetail relies on RequireDetail before it maps the tree onto a type.
 */
#include "valdra/platform/servicemodel/channels/MessageFault.h"

#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

using Serialization::DataContractElement;
using Serialization::SerializationException;

MessageFault::MessageFault(FaultCode code, FaultReason reason, std::optional<DataContractElement> detail)
    : code_(std::move(code)), reason_(std::move(reason)), detail_(std::move(detail)) {}

MessageFault MessageFault::CreateFault(FaultCode code, FaultReason reason) {
  return MessageFault(std::move(code), std::move(reason), std::nullopt);
}

MessageFault MessageFault::CreateFault(FaultCode code, FaultReason reason, DataContractElement detail) {
  return MessageFault(std::move(code), std::move(reason), std::move(detail));
}

MessageFault MessageFault::CreateFault(const Message& message) {
  // The stored fault decides, not the action, which only words the error: action "urn:a" gives
  // "The message is not a fault (its action is urn:a)."
  if (!message.fault_) {
    const std::string& action = message.Headers().Action();
    throw ProtocolException("The message is not a fault" +
                            (action.empty() ? std::string(".") : " (its action is " + action + ")."));
  }
  return *message.fault_;
}

const DataContractElement& MessageFault::RequireDetail() const {
  // Keeps GetDetail from dereferencing an empty optional; the reference returned points into this
  // fault and must not outlive it.
  if (!detail_) throw SerializationException("The fault has no detail.");
  return *detail_;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
