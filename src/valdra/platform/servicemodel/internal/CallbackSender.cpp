/*
 * Passes callbacks to a session that it holds only weakly, so a kept callback channel does not
 * keep the session alive. Both send methods first go through RequireSession, which yields a live
 * session or throws according to what Ended recorded. The mutex covers just that recorded state
 * and is released before SendCallback runs, so Ended can get in while a request waits for its
 * reply.
 */
#include "valdra/platform/servicemodel/internal/CallbackSender.h"

#include <utility>

#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/internal/CauseOf.h"
#include "valdra/platform/servicemodel/internal/ServiceSession.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

CallbackSender::CallbackSender(const Reflection::Type& serviceContract, const Reflection::Type& callbackContract,
                               Channels::MessageVersion version, std::weak_ptr<internal::ServiceSession> session)
    : serviceContract_(&serviceContract),
      callbackContract_(&callbackContract),
      version_(version),
      session_(std::move(session)) {}

std::shared_ptr<internal::ServiceSession> CallbackSender::RequireSession() const {
  std::shared_ptr<internal::ServiceSession> session;
  {
    const std::lock_guard lock(mutex_);
    // The lock also yields null when the session was destroyed without a call to Ended, which then
    // counts as closed. Otherwise the shared_ptr returned keeps the session alive through the
    // caller's send.
    if (!ended_) session = session_.lock();
    if (ended_ && error_) {
      throw CommunicationObjectFaultedException::ForObject("System.ServiceModel.Channels.ServiceChannel",
                                                           internal::CauseOf(error_));
    }
  }
  if (!session) {
    throw CommunicationException(
        "The session of the callback channel is closed: its client is gone, so no callback reaches it.");
  }
  return session;
}

Channels::Message CallbackSender::Request(const Channels::Message& request) {
  return RequireSession()->SendCallback(request, false).value();
}

void CallbackSender::SendOneWay(const Channels::Message& message) { (void)RequireSession()->SendCallback(message, true); }

void CallbackSender::Ended(std::exception_ptr error) noexcept {
  const std::lock_guard lock(mutex_);
  // The first call decides: a later one can neither replace the recorded error nor add one to a
  // clean close.
  if (ended_) return;
  ended_ = true;
  error_ = std::move(error);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
