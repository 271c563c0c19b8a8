// TcpSessionConnector: the client side of a net.tcp session: connects to
// a TcpListener (or a .NET service over NetTcpBinding) and opens the
// session that IDuplexSessionChannel describes.
//
//   auto session = TcpSessionConnector::Connect(NetTcpBinding(SecurityMode::None),
//                                               "net.tcp://127.0.0.1:8808/shop", receiver, nullptr);
//   session->Send(request);          // the receiver gets what the service sends
//   session->Close(std::chrono::seconds(5));
//
// Connect resolves the host (not an address literal), connects and sends
// the preamble on the calling thread (Version 1.0,
// Mode Duplex, the address as the Via, Known Encoding 0x08), with
// Transport security asks for the "application/ssl-tls" upgrade and makes
// a TLS client handshake (the server's certificate verified against
// Security().CaFile or the system store and the host name, the client
// certificate presented when one is set; DangerousAcceptAnyServerCertificate
// skips the check and reports a Warning), sends Preamble End and waits for
// the Preamble Ack. Then each message the service sends is decoded and
// handed to `receiver` on the session's transport thread (one of two for
// the process; a session stays on one), one at a time; a service that
// vanishes ends the session with OnClosed(CommunicationException).
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT TcpSessionConnector {
 public:
  TcpSessionConnector() = delete;

  // The name the connector's events carry.
  static constexpr const char* EventSource = "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.TcpSessionConnector";

  // Connect: the session, once the service acknowledged its preamble,
  // within the binding's OpenTimeout. `sink` gets the session's events
  // (null: dropped). Throws ArgumentException for an address that is not
  // net.tcp://host:port/path with a port other than 0, or a binding of
  // another scheme; EndpointNotFoundException when the host cannot be
  // resolved, the connection is refused, or the service answers
  // EndpointNotFound; TimeoutException past OpenTimeout;
  // SecurityNegotiationException when the TLS handshake fails (the reason
  // named); CommunicationException for a TLS file that cannot be used, a
  // service that closes or answers ServerTooBusy or EndpointUnavailable;
  // ProtocolException for another framing fault or an answer out of the
  // framing grammar. A framing fault's URI is in the message.
  static std::shared_ptr<IDuplexSessionChannel> Connect(const Binding& binding, const std::string& address,
                                                        std::shared_ptr<IDuplexSessionReceiver> receiver,
                                                        std::shared_ptr<ITransportEventSink> sink);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
