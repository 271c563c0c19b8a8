// NetTcpBinding: SOAP 1.2 with WS-Addressing 1.0 over framed TCP sessions
// (net.tcp://host:port/path), binary encoded with a session dictionary:
// what .NET speaks with
//
//   new NetTcpBinding(SecurityMode.None)        // or SecurityMode.Transport with certificates
//
// A session carries any number of calls, and callbacks the other way when
// the contract is a duplex one.
//
//   NetTcpBinding binding(SecurityMode::None);
//   host.AddServiceEndpoint(Type::Of<IShopService>(), binding, "net.tcp://127.0.0.1:0/shop");
//
// Transport security upgrades the session to TLS 1.2 or 1.3 with the same
// certificate settings as HTTPS (Security(), see HttpTransportSecurity);
// .NET's default of Windows credentials is not supported, so a .NET peer
// sets ClientCredentialType to Certificate or None (docs/nettcp.md).
//
// Defaults, as .NET's (all settable; see Binding for the common ones):
//   MaxReceivedMessageSize       65,536 bytes (MaxBufferSize, which a
//                                buffered .NET binding keeps equal, is the
//                                same limit here);
//   MaxConnections               12 per core: the sessions a listener
//                                serves at once (one more is answered
//                                ServerTooBusy), as a .NET service's
//                                pending-connection limit; Microsoft's
//                                client library shows 10 for its own
//                                outbound pool per endpoint, which a
//                                client here does not keep;
//   ChannelInitializationTimeout 30 s: a connection must finish its
//                                preamble within it, or it is closed;
//   ReceiveTimeout               10 min: a session idle that long is closed;
//   OpenTimeout, CloseTimeout, SendTimeout  1 min each.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/SecurityMode.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT NetTcpBinding : public Binding {
 public:
  // .NET's NetTcpBinding defaults to transport security as well.
  explicit NetTcpBinding(Channels::SecurityMode mode = Channels::SecurityMode::Transport);

  Channels::SecurityMode SecurityMode() const noexcept;

  // ChannelInitializationTimeout (see Binding): settable here.
  // ArgumentOutOfRangeException for zero or less.
  using Binding::SetChannelInitializationTimeout;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
