// TlsContextFactory: the OpenSSL contexts of the HTTPS transport, set up
// once in one place so that the listener and the client channel share the
// same defaults:
//   - TLS 1.2 and TLS 1.3 only (SSL 3, TLS 1.0 and 1.1 refused);
//   - no compression, no renegotiation;
//   - TLS 1.2 ciphers: ECDHE key exchange with AES-GCM or ChaCha20-Poly1305
//     only (ModernCipherList); TLS 1.3 keeps OpenSSL's suites, all AEAD.
//
// Errors name the file and the reason and never show a file's contents.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/ssl/context.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TlsContextFactory {
 public:
  static constexpr std::string_view ModernCipherList =
      "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
      "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

  // CreateBase: a context of `method` with the defaults above.
  static std::shared_ptr<boost::asio::ssl::context> CreateBase(boost::asio::ssl::context::method method);

  // CreateServer: a server context with the certificate chain and key (PEM),
  // and, when `clientCaFile` is not empty, client certificates required to
  // chain to the authorities in it. CommunicationException naming the file
  // when one is missing, unreadable, not PEM, or the key does not match the
  // certificate.
  static std::shared_ptr<boost::asio::ssl::context> CreateServer(const std::filesystem::path& certificateChainFile,
                                                                 const std::filesystem::path& privateKeyFile,
                                                                 const std::filesystem::path& clientCaFile);

  // RequireReadableFile: CommunicationException naming `file` (as `what`,
  // such as "certificate chain file") when it does not exist or cannot be
  // opened for reading.
  static void RequireReadableFile(const std::filesystem::path& file, std::string_view what);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
