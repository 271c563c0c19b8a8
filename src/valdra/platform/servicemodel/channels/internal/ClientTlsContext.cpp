/*
 * Sets up what all connections of a client share: the trust store, the verification mode and an
 * optional client certificate with its key. A setting that cannot be applied throws
 * CommunicationException from the constructor. What depends on the host is set later by
 * PrepareConnection on each SSL object, before its handshake.
 */
#include "valdra/platform/servicemodel/channels/internal/ClientTlsContext.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/internal/TlsContextFactory.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

// Call it right after the OpenSSL call that failed: the reason is read from the thread's error
// queue.
[[noreturn]] void FailFile(std::string_view what, const std::filesystem::path& file) {
  throw CommunicationException("The " + std::string(what) + " '" + file.string() + "' cannot be used: " +
                               ClientTlsContext::OpenSslErrors("unreadable or not PEM") + ".");
}

}  // namespace

std::string ClientTlsContext::OpenSslErrors(std::string_view fallback) {
  std::string text;
  // ERR_get_error takes the oldest error off the queue, so the loop ends with the queue empty.
  while (const unsigned long code = ERR_get_error()) {
    const char* reason = ERR_reason_error_string(code);
    const std::string part = reason != nullptr ? reason : "error " + std::to_string(code);
    // Skips a reason whose text is already included, as one failure can queue the same reason
    // several times.
    if (text.find(part) != std::string::npos) continue;
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text.empty() ? std::string(fallback) : text;
}

ClientTlsContext::ClientTlsContext(const HttpTransportSecurity& security)
    : context_(TlsContextFactory::CreateBase(boost::asio::ssl::context::tls_client)),
      verify_(!security.DangerousAcceptAnyServerCertificate) {
  SSL_CTX* native = context_->native_handle();
  // Errors left on this thread by earlier OpenSSL work would otherwise appear in the messages
  // below.
  ERR_clear_error();
  if (verify_) {
    if (!security.CaFile.empty()) {
      TlsContextFactory::RequireReadableFile(security.CaFile, "CA file");
      if (SSL_CTX_load_verify_locations(native, security.CaFile.c_str(), nullptr) != 1) {
        FailFile("CA file", security.CaFile);
      }
    } else if (SSL_CTX_set_default_verify_paths(native) != 1) {
      throw CommunicationException("The system's CA store cannot be loaded: " + OpenSslErrors("unknown reason") + ".");
    }
    // With no callback OpenSSL's own verdict stands, and a failed verification ends the handshake.
    SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
  } else {
    SSL_CTX_set_verify(native, SSL_VERIFY_NONE, nullptr);
  }

  const bool hasCertificate = !security.ClientCertificateFile.empty();
  const bool hasKey = !security.ClientPrivateKeyFile.empty();
  // Both files or neither: one alone is refused before either is read.
  if (hasCertificate != hasKey) {
    throw CommunicationException(hasCertificate ? "A client certificate needs its private key file as well."
                                                : "A client private key needs its certificate file as well.");
  }
  if (hasCertificate) {
    TlsContextFactory::RequireReadableFile(security.ClientCertificateFile, "client certificate file");
    TlsContextFactory::RequireReadableFile(security.ClientPrivateKeyFile, "client private key file");
    // The file may hold intermediate certificates after the client's own; they are sent along with
    // it.
    if (SSL_CTX_use_certificate_chain_file(native, security.ClientCertificateFile.c_str()) != 1) {
      FailFile("client certificate file", security.ClientCertificateFile);
    }
    if (SSL_CTX_use_PrivateKey_file(native, security.ClientPrivateKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      FailFile("client private key file", security.ClientPrivateKeyFile);
    }
    if (SSL_CTX_check_private_key(native) != 1) {
      // The message names both files itself, so the queued reason is dropped rather than left for
      // a later reader on this thread.
      ERR_clear_error();
      throw CommunicationException("The client private key file '" + security.ClientPrivateKeyFile.string() +
                                   "' does not match the certificate in '" + security.ClientCertificateFile.string() +
                                   "'.");
    }
  }
}

bool ClientTlsContext::PrepareConnection(SSL* ssl, std::string_view host, bool hostIsIpAddress) const {
  // A string_view need not end in a null character, which the C functions below rely on.
  const std::string name(host);
  // SNI carries DNS names only, so an IP address is not sent.
  if (!hostIsIpAddress && SSL_set_tlsext_host_name(ssl, name.c_str()) != 1) return false;
  if (!verify_) return true;
  // Borrowed from `ssl`, so it is not freed here.
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (hostIsIpAddress) return X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) == 1;
  // A wildcard must be the whole label: "*.example.com" can match, "f*.example.com" cannot.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size()) == 1;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
