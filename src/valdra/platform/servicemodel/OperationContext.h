// OperationContext: what the transport knows about the call being served,
// for the service operation (and its error handlers) on the thread that
// serves it.
//
//   std::string Shop::ShopService::Get(int id) {
//     if (const auto* context = OperationContext::Current()) {
//       const std::string& who = context->ClientCertificateSubject();  // "CN=operator 7,O=Plant"
//     }
//     ...
//   }
//
// Current() is null outside a call that came over a transport (an
// in-process ServiceHostBase::Dispatch has none).
//
// A call of a duplex contract that came in a session (net.tcp) can call
// its client back (see CallbackChannel):
//
//   auto callback = OperationContext::Current()->GetCallbackChannel<Plant::IAlarmCallback>();
//   callback->Call(&Plant::IAlarmCallback::OnAlarm, alarm);
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/CallbackChannel.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT OperationContext {
 public:
  OperationContext(std::string remoteAddress, std::string clientCertificateSubject,
                   std::shared_ptr<internal::CallbackSender> callbacks = nullptr)
      : remoteAddress_(std::move(remoteAddress)),
        clientCertificateSubject_(std::move(clientCertificateSubject)),
        callbacks_(std::move(callbacks)) {}

  // Current: the context of the call served on this thread, or null.
  // Cost: one thread-local read.
  static const OperationContext* Current() noexcept;

  // RemoteAddress: "address:port" of the peer.
  const std::string& RemoteAddress() const noexcept { return remoteAddress_; }
  // ClientCertificateSubject: the subject of the client certificate the
  // TLS handshake verified (RFC 2253, "CN=...,O=..."); empty when the
  // endpoint asks for none.
  const std::string& ClientCertificateSubject() const noexcept { return clientCertificateSubject_; }

  // GetCallbackChannel: a channel to call the client of this call back on
  // its session, for TCallback, the callback contract of the endpoint's
  // contract. InvalidOperationException when the call came on no session
  // of a duplex contract (HTTP, in-process, a contract without callback
  // contract) or TCallback is not that contract's callback contract. The
  // channel stays usable after the call returns, while the session lives.
  template <class TCallback>
  std::shared_ptr<CallbackChannel<TCallback>> GetCallbackChannel() const {
    return std::make_shared<CallbackChannel<TCallback>>(CallbacksFor(Reflection::Type::Of<TCallback>()));
  }

  // Scope: makes `context` Current() on this thread for its lifetime (the
  // transport wraps each dispatch in one); scopes nest.
  class Scope {
   public:
    explicit Scope(const OperationContext& context) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const OperationContext* previous_;
  };

 private:
  std::string remoteAddress_;
  std::string clientCertificateSubject_;
  std::shared_ptr<internal::CallbackSender> callbacks_;

  std::shared_ptr<internal::CallbackSender> CallbacksFor(const Reflection::Type& callbackContract) const;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
