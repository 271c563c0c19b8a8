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
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT OperationContext {
 public:
  OperationContext(std::string remoteAddress, std::string clientCertificateSubject)
      : remoteAddress_(std::move(remoteAddress)), clientCertificateSubject_(std::move(clientCertificateSubject)) {}

  // Current: the context of the call served on this thread, or null.
  // Cost: one thread-local read.
  static const OperationContext* Current() noexcept;

  // RemoteAddress: "address:port" of the peer.
  const std::string& RemoteAddress() const noexcept { return remoteAddress_; }
  // ClientCertificateSubject: the subject of the client certificate the
  // TLS handshake verified (RFC 2253, "CN=...,O=..."); empty when the
  // endpoint asks for none.
  const std::string& ClientCertificateSubject() const noexcept { return clientCertificateSubject_; }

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
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
