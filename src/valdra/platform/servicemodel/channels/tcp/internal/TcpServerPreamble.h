// TcpServerPreamble: the listener's side of a session's preamble, up to
// the Preamble Ack:
//
//   Version 1.x, Mode Duplex, Via naming the listener's path, Known
//   Encoding 0x08 (binary with the session dictionary, SOAP 1.2),
//   [Upgrade Request "application/ssl-tls" -> Upgrade Response, TLS
//   handshake], Preamble End -> the acceptor's receiver, Preamble Ack.
//
// Within the binding's ChannelInitializationTimeout, the TLS handshake
// included. What .NET refuses is refused with its framing fault, then the
// connection closes: another version (UnsupportedVersion), another mode
// (UnsupportedMode), a Via of another endpoint (EndpointNotFound), another
// encoding (ContentTypeInvalid), an upgrade other than TLS, TLS where the
// binding has no transport security, or no TLS where it has
// (UpgradeInvalid), records out of order (InvalidRecordSequence); a Via or
// upgrade name over its quota is closed without a fault, as .NET does.
#pragma once

#include <memory>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TcpSession;
struct TcpListenerState;

class TcpServerPreamble {
 public:
  TcpServerPreamble() = delete;

  // Start: on the session's strand, reads its preamble; the session is in
  // the state's register already.
  static void Start(const std::shared_ptr<TcpSession>& session, const std::shared_ptr<TcpListenerState>& state);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
