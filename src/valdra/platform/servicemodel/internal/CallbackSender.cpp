#include "valdra/platform/servicemodel/internal/CallbackSender.h"

#include <utility>

#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/internal/ServiceSession.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

namespace {

// The cause of a failed session as an inner exception.
std::shared_ptr<const Exception> CauseOf(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const Exception& cause) {
    return std::make_shared<Exception>(cause.Message());
  } catch (const std::exception& cause) {
    return std::make_shared<Exception>(cause.what());
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

CallbackSender::CallbackSender(const Reflection::Type& callbackContract, Channels::MessageVersion version,
                               std::weak_ptr<ServiceSession> session)
    : callbackContract_(&callbackContract), version_(version), session_(std::move(session)) {}

std::shared_ptr<ServiceSession> CallbackSender::RequireSession() const {
  std::shared_ptr<ServiceSession> session;
  {
    const std::lock_guard lock(mutex_);
    if (!ended_) session = session_.lock();
    if (ended_ && error_) {
      throw CommunicationObjectFaultedException::ForObject("System.ServiceModel.Channels.ServiceChannel",
                                                           CauseOf(error_));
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
  if (ended_) return;
  ended_ = true;
  error_ = std::move(error);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
