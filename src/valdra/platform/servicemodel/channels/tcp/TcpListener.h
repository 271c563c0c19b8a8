// TcpListener: a net.tcp server (Boost.Asio) for one endpoint address: it
// accepts connections, reads each one's preamble (.NET's message framing)
// and hands the session that follows to a receiver of the acceptor's.
//
//   TcpListener listener("net.tcp://127.0.0.1:0/shop", NetTcpBinding(SecurityMode::None),
//                        [](std::shared_ptr<IDuplexSessionChannel> session) {
//                          return std::make_shared<MyReceiver>(session);  // keeps a weak_ptr to it
//                        });
//   listener.Open();                          // port 0 became an ephemeral port
//   std::string uri = listener.ListenUri();   // "net.tcp://127.0.0.1:40123/shop"
//   listener.Close();                         // sessions end with an End record
//
// A session's preamble is Version 1.x, Mode Duplex, a Via naming the
// listener's path (any host name and port: a client may reach the host by
// any of its names), Known Encoding 0x08 (binary SOAP 1.2 with the session
// dictionary), with Transport security an "application/ssl-tls" upgrade
// (TLS 1.2/1.3 with the binding's certificate, see HttpTransportSecurity),
// then Preamble End, answered with Preamble Ack once the acceptor gave a
// receiver. It must finish within the binding's
// ChannelInitializationTimeout. Then each message is decoded and handed to
// the receiver on the connection's strand; see TcpSession for the rest of
// a session's life (End records, ReceiveTimeout, SendTimeout).
//
// What the listener refuses, with the framing fault .NET sends for it
// where one exists, then closing the connection; each is reported at
// Warning to the event sink with the peer's address and the reason, and
// leaves the other sessions alone:
//   UnsupportedVersion   a version other than 1.x (or octets that are no
//                        framing records: InvalidRecordSequence);
//   UnsupportedMode      a mode other than duplex;
//   EndpointNotFound     a Via of another path (over its 2,048-octet quota:
//                        no fault, as .NET);
//   ContentTypeInvalid   an encoding other than 0x08;
//   UpgradeInvalid       an upgrade other than TLS ("application/negotiate":
//                        Windows credentials are not supported), TLS where
//                        the binding has no transport security, none where
//                        it has;
//   MaxMessageSizeExceededFault  an envelope over MaxReceivedMessageSize;
//   InvalidRecordSequence        records out of order;
//   ServerTooBusy        a connection over MaxConnections (12 per core by
//                        default), refused at once;
//   (no fault)           a message that does not decode, or overflows the
//                        session dictionary or the reader quotas; a size
//                        that is malformed or 0; a peer that vanishes (the
//                        receiver's OnClosed gets a CommunicationException).
//
// Threads: `threadCount` threads (0: one per core), each running an
// io_context of its own (IoContextPool), and one more that accepts. Each
// new connection goes to the next thread in turn and stays there: its
// reads, its writes and its receiver's calls (one at a time) run on that
// thread, so a receiver that blocks holds up the other connections of its
// thread until it returns.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT TcpListener {
 public:
  // The receiver of a new session's messages; it must keep only a weak_ptr
  // to the session (the transport keeps the receiver alive until it has
  // called OnClosed). Called on a transport thread after Preamble End; a
  // receiver that is null or an exception refuses the session
  // (EndpointUnavailable).
  using SessionAcceptor =
      std::function<std::shared_ptr<IDuplexSessionReceiver>(std::shared_ptr<IDuplexSessionChannel>)>;

  // A listener for `address` (net.tcp://host:port/path; a host name is
  // resolved when it opens) with the limits and timeouts of `binding`.
  // ArgumentException for an address that is not a net.tcp address, a
  // binding whose scheme is not net.tcp, or an empty acceptor.
  TcpListener(const std::string& address, const Binding& binding, SessionAcceptor acceptor,
              std::size_t threadCount = 0);
  // Closes (as Close()) if open.
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Open: binds, listens and starts the threads. CommunicationException
  // when the address cannot be resolved or bound or a TLS file cannot be
  // used (the file named); InvalidOperationException when opened before.
  void Open();
  // Close: stops accepting, ends each session (an End record; a session
  // still in its preamble is closed at once), waits up to `timeout`
  // (default: the binding's CloseTimeout) for the peers' End records, then
  // aborts what is left and joins the threads. Does nothing when not open.
  void Close() noexcept;
  void Close(std::chrono::milliseconds timeout) noexcept;

  // SetEventSink: where refused and failed connections are reported (see
  // ITransportEventSink); null, the default, drops them. Any time, any
  // thread.
  void SetEventSink(std::shared_ptr<ITransportEventSink> sink);

  // Port: the port listened on (the ephemeral one for port 0); 0 before Open.
  std::uint16_t Port() const noexcept;
  // ListenUri: the address with the port listened on.
  std::string ListenUri() const;
  // SessionCount: connections open now, in their preamble or in session.
  std::size_t SessionCount() const noexcept;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
