// CallbackSender: the way from a duplex service's operation back to its
// client: the callbacks of one session, handed to every CallbackChannel
// that OperationContext::GetCallbackChannel makes for it. It outlives the
// session (a service may keep a subscriber's channel), and remembers how
// the session ended, so that a later callback gets the right error:
//   the session failed (its peer vanished)  CommunicationObjectFaultedException;
//   it was closed                           CommunicationException.
#pragma once

#include <exception>
#include <memory>
#include <mutex>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

class ServiceSession;

class CallbackSender {
 public:
  CallbackSender(const Reflection::Type& callbackContract, Channels::MessageVersion version,
                 std::weak_ptr<ServiceSession> session);
  CallbackSender(const CallbackSender&) = delete;
  CallbackSender& operator=(const CallbackSender&) = delete;

  const Reflection::Type& CallbackContract() const noexcept { return *callbackContract_; }
  const Channels::MessageVersion& Version() const noexcept { return version_; }

  // Request: sends a callback request on the session and returns its
  // reply (ServiceSession::SendCallback). SendOneWay: a one-way callback.
  Channels::Message Request(const Channels::Message& request);
  void SendOneWay(const Channels::Message& message);

  // Ended: the session ended, `error` null when it was closed cleanly.
  void Ended(std::exception_ptr error) noexcept;

 private:
  std::shared_ptr<ServiceSession> RequireSession() const;

  const Reflection::Type* callbackContract_;
  Channels::MessageVersion version_;
  std::weak_ptr<ServiceSession> session_;
  mutable std::mutex mutex_;
  bool ended_ = false;
  std::exception_ptr error_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
