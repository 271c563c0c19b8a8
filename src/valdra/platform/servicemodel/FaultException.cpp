/*
 * Builds untyped SOAP faults and registers their type with the reflection layer. The text-only
 * constructor delegates to the full one with a sender code and an empty action.
 */
#include "valdra/platform/servicemodel/FaultException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::MessageFault;

FaultException<void>::FaultException(std::string reason, SourceLocation raisedAt)
    : FaultException(FaultReason(std::move(reason)), FaultCode::CreateSenderFaultCode(), {}, raisedAt) {}

// The base is initialised before the members, so reason.ToString() is read while `reason` still
// holds its text; only then is it moved into reason_.
FaultException<void>::FaultException(FaultReason reason, FaultCode code, std::string action, SourceLocation raisedAt)
    : CommunicationException(reason.ToString(), nullptr, raisedAt),
      reason_(std::move(reason)),
      code_(std::move(code)),
      action_(std::move(action)) {}

FaultException<void>::~FaultException() = default;

MessageFault FaultException<void>::CreateMessageFault() const { return MessageFault::CreateFault(code_, reason_); }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

VALDRA_TYPE_DECLARATION(Valdra::Common::Toolkit::Platform::ServiceModel::FaultException<void>, type) {
  type.Bases<Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException>().FullName(
      "Valdra.Common.Toolkit.Platform.ServiceModel.FaultException");
}
