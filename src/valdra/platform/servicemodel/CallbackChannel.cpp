#include "valdra/platform/servicemodel/CallbackChannel.h"

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/servicemodel/internal/CallbackSender.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

CallbackChannelBase::CallbackChannelBase(const Reflection::Type& callbackContract,
                                         std::shared_ptr<internal::CallbackSender> sender)
    : ContractCaller(callbackContract), sender_(std::move(sender)) {
  if (!sender_) throw ArgumentNullException("sender", "A callback channel needs the session it calls back on.");
}

CallbackChannelBase::~CallbackChannelBase() = default;

const Channels::MessageVersion& CallbackChannelBase::RequestVersion() const noexcept { return sender_->Version(); }

// The client of a session has no address of its own: its callbacks go to
// the anonymous address, as its requests' ReplyTo says.
std::string CallbackChannelBase::RequestTo() const { return "http://www.w3.org/2005/08/addressing/anonymous"; }

Channels::Message CallbackChannelBase::SendRequest(const Channels::Message& request) {
  return sender_->Request(request);
}

void CallbackChannelBase::SendOneWay(const Channels::Message& message) { sender_->SendOneWay(message); }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
