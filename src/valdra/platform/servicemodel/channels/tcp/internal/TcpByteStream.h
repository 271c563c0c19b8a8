// TcpByteStream: the octets of one net.tcp connection, plain or, after an
// "application/ssl-tls" upgrade, over TLS. The session reads and writes
// through this interface, so that the costly Asio and OpenSSL templates of
// each kind are instantiated once, in translation units of their own
// (TcpPlainStream.cpp, TcpTlsStream.cpp), which a parallel build compiles
// at once.
//
// All calls are made on the connection's strand; handlers complete there.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TcpByteStream {
 public:
  using IoHandler = std::function<void(boost::system::error_code, std::size_t)>;
  using Handler = std::function<void(boost::system::error_code)>;

  virtual ~TcpByteStream() = default;

  // ReadSome: at least one octet into `buffer`.
  virtual void ReadSome(boost::asio::mutable_buffer buffer, IoHandler handler) = 0;
  // Write: all of `buffer`, which must stay valid until the handler runs.
  virtual void Write(boost::asio::const_buffer buffer, IoHandler handler) = 0;
  // IsTls: whether the octets travel over TLS.
  virtual bool IsTls() const noexcept = 0;
  // PeerCertificateSubject: the subject (RFC 2253) of the certificate the
  // peer presented and the handshake verified; empty without one.
  virtual std::string PeerCertificateSubject() const = 0;

 protected:
  TcpByteStream() = default;
};

// The plain stream of `socket`, which must outlive it.
std::unique_ptr<TcpByteStream> MakePlainStream(boost::asio::ip::tcp::socket& socket);

// TlsHandshake: a TLS stream over `socket` (which must outlive it), after
// its handshake as a server or, with a `host` to check the certificate
// against, as a client (SNI and the host name check are set by the
// caller's `prepare` on the SSL object). The handler gets the stream, or
// the error and a reason for the log.
using TlsHandshakeHandler =
    std::function<void(boost::system::error_code, const std::string& reason, std::unique_ptr<TcpByteStream>)>;
enum class TlsRole { Server, Client };
void TlsHandshake(boost::asio::ip::tcp::socket& socket, boost::asio::ssl::context& context, TlsRole role,
                  const std::function<bool(SSL*)>& prepare, TlsHandshakeHandler handler);

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
