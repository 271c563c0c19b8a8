// HttpRequestChannel: the client side of a request-reply exchange over
// HTTP or HTTPS: sends a request Message to an endpoint address and returns
// the reply Message (a fault message is a reply too).
//
//   HttpRequestChannel channel(BasicHttpBinding(), "http://127.0.0.1:8080/shop");
//   Message reply = channel.Request(request);     // request.Headers().Action() names the operation
//
// Connections are kept alive and reused: a call takes an idle connection
// (or opens one), and gives it back when the reply was read in full and the
// server keeps it open. Just before the request is written, a kept
// connection is checked: one the server has closed, or on which anything
// arrived while it was idle, is closed and the next kept one (or a new one)
// is taken; nothing of the request went out on it, so this is safe. Once a
// request is written it is never sent again: a connection that breaks off
// before the whole reply is CommunicationException, since the server may
// have received the request and run the operation (as .NET does). Any
// number of threads may call Request at once; each call uses a connection
// of its own.
//
// What a reply must be (else ProtocolException, and the connection is
// dropped): framed by Content-Length or by a Transfer-Encoding of the one
// coding "chunked", never both, never another coding (RFC 9112 6.1, 6.3).
// Interim 1xx replies before the final one are skipped (but 101: nobody
// asked to switch protocols).
//
// An https:// channel verifies the server's certificate against the
// binding's Security().CaFile (or the system's CA store) and checks that it
// names the address's host or IP address; DangerousAcceptAnyServerCertificate
// turns that off, and the channel then reports a warning to its event sink
// when it is made (ChannelFactory's sink logs it). A client certificate is
// presented when the binding names one.
//
// What a request looks like on the wire:
//   SOAP 1.1   POST target, Content-Type: text/xml; charset=utf-8,
//              SOAPAction: "ACTION"
//   SOAP 1.2   POST target, Content-Type: application/soap+xml;
//              charset=utf-8; action="ACTION"
//
// Errors of Request (the whole call, connection included, stops at the
// binding's SendTimeout or the timeout given; a TLS handshake also at the
// binding's OpenTimeout):
//   EndpointNotFoundException     the host name does not resolve, the
//                                 connection is refused or unreachable, or
//                                 the server answers 404;
//   TimeoutException              no complete reply within the timeout, or
//                                 no TLS handshake within OpenTimeout;
//   SecurityNegotiationException  the TLS handshake failed (the server's
//                                 certificate did not verify, with the
//                                 reason, or no common protocol), or the
//                                 server refused the client's certificate
//                                 (or its absence) right after it;
//   QuotaExceededException        the reply is larger than the binding's
//                                 MaxReceivedMessageSize (read no further);
//   ProtocolException             the reply is not SOAP of the binding's
//                                 version (another content type, such as an
//                                 HTML page, naming both types; another
//                                 status; a status other than 200 with no
//                                 body, whatever its type), or is not valid
//                                 HTTP (as above); the message quotes the
//                                 start of a non-SOAP body, printable and
//                                 cut, since an error page (a 415) says why;
//   CommunicationException        the connection broke off otherwise (the
//                                 base of all of the above but the timeout);
//                                 the request is not sent again;
//   XmlReadException              the reply body is not well-formed XML.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IRequestChannel.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT HttpRequestChannel final : public IRequestChannel {
 public:
  // A channel to `address` (http:// or https://, matching the binding's
  // security mode); the binding is copied. ArgumentException for an
  // address that is not a valid HTTP address, a scheme the binding does not
  // speak or port 0; CommunicationException naming the file for TLS files
  // that cannot be used (see HttpTransportSecurity). No connection is made
  // yet. `events` receives what the channel reports (see SetEventSink).
  HttpRequestChannel(const Channels::Binding& binding, std::string address,
                     std::shared_ptr<ITransportEventSink> events = nullptr);
  ~HttpRequestChannel() override;
  HttpRequestChannel(const HttpRequestChannel&) = delete;
  HttpRequestChannel& operator=(const HttpRequestChannel&) = delete;

  const Channels::Binding& ChannelBinding() const noexcept override;
  const std::string& Address() const noexcept override;

  // Request: sends `message` and returns the reply, within the binding's
  // SendTimeout (or `timeout`). Errors: see above. Cost: one round trip,
  // plus a connection (and handshake) when no idle one is kept.
  Message Request(const Message& message) override;
  Message Request(const Message& message, std::chrono::milliseconds timeout);

  // SendOneWay: sends the message of a one-way operation, within the
  // binding's SendTimeout. The server answers 202 Accepted (or 200) with no
  // body, as .NET's hosts do; an envelope a host sends anyway is read and
  // dropped, so that a fault is no error here either. Errors: as Request.
  void SendOneWay(const Message& message) override;

  // SetEventSink: where the channel reports a setting that leaves the
  // server unchecked (see ITransportEventSink); null drops it. May be called
  // at any time, from any thread.
  void SetEventSink(std::shared_ptr<ITransportEventSink> sink) override;

  // IdleConnections: connections kept open for the next calls.
  std::size_t IdleConnections() const;
  // Close: closes the kept connections; later calls open new ones.
  void Close() noexcept override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
