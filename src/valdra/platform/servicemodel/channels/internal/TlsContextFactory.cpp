/*
 * Builds the OpenSSL contexts for HTTPS endpoints. CreateServer first checks that its files can be
 * opened, then takes the protocol and cipher settings from CreateBase, and loads the certificate
 * chain, the private key and, if given, the client authorities. A file that fails a step is
 * reported by a CommunicationException naming it, so no half-configured context is returned.
 */
#include "valdra/platform/servicemodel/channels/internal/TlsContextFactory.h"

#include <fstream>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace ssl = boost::asio::ssl;

namespace {

// The reason of OpenSSL's last error, without the library's file names and
// never with the data it read.
std::string LastOpenSslReason() {
  // Peeks at the newest entry, then empties the whole queue so that older entries do not show up
  // as the reason of a later failure.
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  const char* reason = ERR_reason_error_string(code);
  return reason != nullptr ? reason : "error " + std::to_string(code);
}

// Always throws; being noreturn, it lets callers go on after a failed check without a return of
// their own.
[[noreturn]] void Refuse(std::string_view what, const std::filesystem::path& file, std::string_view why) {
  throw CommunicationException("The " + std::string(what) + " '" + file.string() + "' cannot be used: " +
                               std::string(why) + ".");
}

}  // namespace

void TlsContextFactory::RequireReadableFile(const std::filesystem::path& file, std::string_view what) {
  std::error_code error;
  if (file.empty()) {
    throw CommunicationException("No " + std::string(what) + " is set for the HTTPS endpoint.");
  }
  // The error_code overload returns false instead of throwing, so a failed lookup ends in the same
  // refusal as a missing file.
  if (!std::filesystem::is_regular_file(file, error)) Refuse(what, file, "it does not exist or is not a file");
  // Opening the file is the actual permission test; nothing is read, and the stream closes on
  // return.
  std::ifstream in(file, std::ios::binary);
  if (!in) Refuse(what, file, "it cannot be read");
}

std::shared_ptr<ssl::context> TlsContextFactory::CreateBase(ssl::context::method method) {
  auto context = std::make_shared<ssl::context>(method);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::no_compression |
                       ssl::context::single_dh_use);
  SSL_CTX* handle = context->native_handle();
  // Sets the floor at TLS 1.2 and leaves the upper end open, so TLS 1.3 can be negotiated where
  // the library supports it.
  SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION);
  SSL_CTX_set_options(handle, SSL_OP_NO_RENEGOTIATION);
  // This list governs TLS 1.2 and below; OpenSSL configures TLS 1.3 suites separately. The
  // std::string copy supplies the terminating null the C function needs.
  if (SSL_CTX_set_cipher_list(handle, std::string(ModernCipherList).c_str()) != 1) {
    throw CommunicationException("The TLS cipher list cannot be set: " + LastOpenSslReason() + ".");
  }
  return context;
}

// An empty clientCaFile means that clients are not asked for a certificate; otherwise each client
// must present one that verifies against that file.
std::shared_ptr<ssl::context> TlsContextFactory::CreateServer(const std::filesystem::path& certificateChainFile,
                                                              const std::filesystem::path& privateKeyFile,
                                                              const std::filesystem::path& clientCaFile) {
  RequireReadableFile(certificateChainFile, "certificate chain file");
  RequireReadableFile(privateKeyFile, "private key file");
  if (!clientCaFile.empty()) RequireReadableFile(clientCaFile, "client certificate authority file");

  auto context = CreateBase(ssl::context::tls_server);
  SSL_CTX* handle = context->native_handle();
  // Drops errors left on this thread by earlier OpenSSL calls, so the reason reported below
  // belongs to this load.
  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(handle, certificateChainFile.c_str()) != 1) {
    Refuse("certificate chain file", certificateChainFile, "it holds no PEM certificate (" + LastOpenSslReason() + ")");
  }
  // A key protected by a pass phrase must not make OpenSSL prompt on the
  // terminal: refuse it as unreadable instead.
  SSL_CTX_set_default_passwd_cb(handle, [](char*, int, int, void*) { return 0; });
  if (SSL_CTX_use_PrivateKey_file(handle, privateKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    Refuse("private key file", privateKeyFile, "it holds no usable PEM private key (" + LastOpenSslReason() + ")");
  }
  // Compares the key with the certificate held by the context, so both must be loaded before this
  // point.
  if (SSL_CTX_check_private_key(handle) != 1) {
    Refuse("private key file", privateKeyFile,
           "the key does not match the certificate of '" + certificateChainFile.string() + "'");
  }
  if (!clientCaFile.empty()) {
    if (SSL_CTX_load_verify_locations(handle, clientCaFile.c_str(), nullptr) != 1) {
      Refuse("client certificate authority file", clientCaFile,
             "it holds no PEM certificate (" + LastOpenSslReason() + ")");
    }
    // Reads the same file a second time for another purpose: the call above loads the authorities
    // used for verification, while these names are sent to the client to help it choose a
    // certificate.
    STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(clientCaFile.c_str());
    if (names == nullptr) {
      Refuse("client certificate authority file", clientCaFile, "it holds no PEM certificate");
    }
    // The context takes ownership of names, so it must not be freed here.
    SSL_CTX_set_client_CA_list(handle, names);
    // VERIFY_PEER alone would still admit a client that sends no certificate; the second flag
    // makes the handshake fail then.
    SSL_CTX_set_verify(handle, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    // Resumed sessions must keep the verified client: OpenSSL refuses to
    // resume without a session id context when peers are verified.
    static constexpr unsigned char sessionContext[] = "valdra-https";
    // Subtracting 1 leaves out the terminating null: 12 of the array's 13 bytes are used, within
    // OpenSSL's limit of 32.
    SSL_CTX_set_session_id_context(handle, sessionContext, sizeof sessionContext - 1);
  }
  return context;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
