// HttpTransportSecurity: the TLS settings of an HTTP binding.
//
//   BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
//   binding.Security().CertificateChainFile = "server.pem";   // leaf first, then intermediates
//   binding.Security().PrivateKeyFile = "server.key";
//   binding.Security().ClientCertificateAuthorityFile = "clients-ca.pem";  // optional
//
// The files are PEM and are read when a host opens (Open throws
// CommunicationException naming the file that is missing, unreadable, not
// PEM, or whose key does not match the certificate); nothing is read here,
// and the key's contents never appear in an exception or a log record.
//
// A client channel of the same binding reads the client fields instead:
//
//   binding.Security().CaFile = "ca.pem";            // trust this CA (else the system store)
//   binding.Security().ClientCertificateFile = "client.pem";   // optional, with its key
//   binding.Security().ClientPrivateKeyFile = "client.key";
//
// The server's certificate is always verified, its host name or IP address
// included, unless DangerousAcceptAnyServerCertificate is set.
//
// With a client-certificate authority, a client must present a
// certificate that chains to it or the handshake fails; the verified
// subject is then on the operation's context
// (OperationContext::ClientCertificateSubject).
#pragma once

#include "valdra/ToolkitExport.h"

#include <filesystem>

#include "valdra/platform/servicemodel/channels/BasicHttpSecurityMode.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

struct VALDRA_TOOLKIT_EXPORT HttpTransportSecurity {
  BasicHttpSecurityMode Mode = BasicHttpSecurityMode::None;

  // The service's certificate chain and private key (a host's endpoint).
  std::filesystem::path CertificateChainFile;
  std::filesystem::path PrivateKeyFile;
  // The authorities a client certificate must chain to; empty: clients
  // present no certificate.
  std::filesystem::path ClientCertificateAuthorityFile;

  // A client channel: the authorities the server's certificate must chain
  // to; empty: the system's CA store.
  std::filesystem::path CaFile;
  // A client channel: the certificate (chain) and key it presents when the
  // server asks for one; both or neither.
  std::filesystem::path ClientCertificateFile;
  std::filesystem::path ClientPrivateKeyFile;
  // A client channel: accept any server certificate, unverified, whoever
  // presents it. For a throwaway test server only: it gives up what HTTPS
  // is for, and a channel that uses it logs a warning when it opens.
  bool DangerousAcceptAnyServerCertificate = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
