// Binding: how an endpoint's messages travel: the message version, the
// scheme, the limits a receiver applies and the timeouts.
//
//   BasicHttpBinding binding;                       // SOAP 1.1 over HTTP
//   binding.SetMaxReceivedMessageSize(1 << 20);
//   host.AddServiceEndpoint(Type::Of<IShopService>(), binding, "http://127.0.0.1:0/shop");
//
// A binding is a value: an endpoint keeps its own copy.
//
// Defaults (all settable):
//   MaxReceivedMessageSize  65,536 bytes: a larger request body is answered
//                           413 without reading it further;
//   MaxRequestHeaderSize    16,384 bytes for the request line and headers
//                           together (431 beyond);
//   ReaderQuotas            XmlReaderQuotas' defaults, applied to every
//                           message read (the XML reader refuses DTDs anyway);
//   ReceiveTimeout          30 s: a listener must receive a whole request
//                           within it, counted from the moment it waits for
//                           one (so it also closes an idle kept-alive
//                           connection, and a client sending a byte a second);
//   SendTimeout             60 s, as .NET's: writing a reply (a client
//                           channel's whole call);
//   OpenTimeout             60 s: a TLS handshake;
//   CloseTimeout            10 s: how long Close lets calls in flight finish;
//   MaxConnections          1,024 connections at once per listener; one more
//                           is answered 503 and closed.
// Setters throw ArgumentOutOfRangeException for a zero size, count or
// timeout.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/servicemodel/channels/HttpTransportSecurity.h"
#include "valdra/platform/servicemodel/channels/MessageEncoder.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT Binding {
 public:
  virtual ~Binding();

  // Name: the binding's .NET-style name ("BasicHttpBinding", ...).
  const std::string& Name() const noexcept { return name_; }
  const Channels::MessageVersion& MessageVersion() const noexcept { return version_; }
  // Scheme: the scheme of the binding's addresses: "https" with transport
  // security, else "http", for the HTTP bindings; "net.tcp" for NetTcpBinding.
  std::string_view Scheme() const noexcept;

  std::size_t MaxReceivedMessageSize() const noexcept { return maxReceivedMessageSize_; }
  void SetMaxReceivedMessageSize(std::size_t bytes);
  std::size_t MaxRequestHeaderSize() const noexcept { return maxRequestHeaderSize_; }
  void SetMaxRequestHeaderSize(std::size_t bytes);
  std::size_t MaxConnections() const noexcept { return maxConnections_; }
  void SetMaxConnections(std::size_t connections);

  const Serialization::XmlReaderQuotas& ReaderQuotas() const noexcept { return readerQuotas_; }
  void SetReaderQuotas(const Serialization::XmlReaderQuotas& quotas) { readerQuotas_ = quotas; }

  std::chrono::milliseconds OpenTimeout() const noexcept { return openTimeout_; }
  void SetOpenTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds CloseTimeout() const noexcept { return closeTimeout_; }
  void SetCloseTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds SendTimeout() const noexcept { return sendTimeout_; }
  void SetSendTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds ReceiveTimeout() const noexcept { return receiveTimeout_; }
  void SetReceiveTimeout(std::chrono::milliseconds timeout);

  // ChannelInitializationTimeout: how long a session transport (net.tcp)
  // gives a new connection to finish its preamble; kept here, rather than
  // in NetTcpBinding, so that it survives the copy an endpoint keeps as a
  // Binding. NetTcpBinding sets it.
  std::chrono::milliseconds ChannelInitializationTimeout() const noexcept { return channelInitializationTimeout_; }

  HttpTransportSecurity& Security() noexcept { return security_; }
  const HttpTransportSecurity& Security() const noexcept { return security_; }

  // Encoder: how messages are written and read on the wire (text unless
  // the binding is a binary one; see MessageEncoder).
  const MessageEncoder& Encoder() const noexcept { return *encoder_; }

 protected:
  Binding(std::string name, const Channels::MessageVersion& version, BasicHttpSecurityMode mode,
          MessageEncoding encoding = MessageEncoding::Text);
  // A binding of another transport, whose addresses take `plainScheme`
  // without transport security and `secureScheme` with it (string
  // literals: they are kept as views).
  Binding(std::string name, const Channels::MessageVersion& version, BasicHttpSecurityMode mode,
          MessageEncoding encoding, std::string_view plainScheme, std::string_view secureScheme);
  // ArgumentOutOfRangeException for zero or less.
  void SetChannelInitializationTimeout(std::chrono::milliseconds timeout);

 private:
  std::string name_;
  Channels::MessageVersion version_;
  std::string_view plainScheme_ = "http";
  std::string_view secureScheme_ = "https";
  std::size_t maxReceivedMessageSize_ = 65536;
  std::size_t maxRequestHeaderSize_ = 16384;
  std::size_t maxConnections_ = 1024;
  Serialization::XmlReaderQuotas readerQuotas_;
  std::chrono::milliseconds openTimeout_{60000};
  std::chrono::milliseconds closeTimeout_{10000};
  std::chrono::milliseconds sendTimeout_{60000};
  std::chrono::milliseconds receiveTimeout_{30000};
  std::chrono::milliseconds channelInitializationTimeout_{30000};
  HttpTransportSecurity security_;
  std::shared_ptr<const MessageEncoder> encoder_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
