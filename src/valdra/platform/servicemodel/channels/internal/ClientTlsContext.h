// ClientTlsContext: the OpenSSL context of a client channel's HTTPS
// connections, made from a binding's HttpTransportSecurity on
// TlsContextFactory's defaults (TLS 1.2/1.3, no compression, modern
// ciphers).
//
// The server's certificate is verified against CaFile, or the system's CA
// store when it is empty, and must name the host (or IP address) of the
// address (PrepareConnection), unless DangerousAcceptAnyServerCertificate
// is set. A file that is missing, unreadable or not PEM, or a key that does
// not match its certificate, raises CommunicationException naming the file
// and OpenSSL's reason; no file content enters a message.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/ssl/context.hpp>
#include <openssl/ssl.h>

#include "valdra/platform/servicemodel/channels/HttpTransportSecurity.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class ClientTlsContext {
 public:
  explicit ClientTlsContext(const HttpTransportSecurity& security);

  boost::asio::ssl::context& Context() noexcept { return *context_; }
  bool VerifiesServer() const noexcept { return verify_; }

  // PrepareConnection: SNI and the expected host name (or IP address) on
  // one connection's SSL object, before its handshake. False when OpenSSL
  // refuses the name.
  bool PrepareConnection(SSL* ssl, std::string_view host, bool hostIsIpAddress) const;

  // OpenSslErrors: the reasons of OpenSSL's queued errors (then cleared), or
  // `fallback` when none is queued.
  static std::string OpenSslErrors(std::string_view fallback);

 private:
  std::shared_ptr<boost::asio::ssl::context> context_;
  bool verify_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
