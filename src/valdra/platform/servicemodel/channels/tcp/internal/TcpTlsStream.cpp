// The octets of a net.tcp connection after its TLS upgrade (see
// TcpByteStream.h).
#include <openssl/x509.h>

#include <boost/asio/read.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>

#include "valdra/platform/servicemodel/channels/tcp/internal/TcpByteStream.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

// Prints the subject into a memory BIO in RFC 2253 form, which puts the last name component first,
// as in "CN=client,O=Example". The result is empty when the BIO cannot be allocated.
std::string SubjectOf(X509* certificate) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr) return {};
  X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The octets at `data` belong to the BIO, so they are copied before BIO_free releases them.
  std::string subject(data, static_cast<std::size_t>(size > 0 ? size : 0));
  BIO_free(bio);
  return subject;
}

class TcpTlsStream final : public TcpByteStream {
 public:
  TcpTlsStream(boost::asio::ip::tcp::socket& socket, boost::asio::ssl::context& context) : stream_(socket, context) {}

  boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>& Stream() noexcept { return stream_; }

  void ReadSome(boost::asio::mutable_buffer buffer, IoHandler handler) override {
    stream_.async_read_some(buffer, std::move(handler));
  }
  void Write(boost::asio::const_buffer buffer, IoHandler handler) override {
    // async_write repeats partial writes until the whole buffer is sent or an error occurs, while
    // ReadSome completes with whatever has arrived.
    boost::asio::async_write(stream_, buffer, std::move(handler));
  }
  bool IsTls() const noexcept override { return true; }
  std::string PeerCertificateSubject() const override { return subject_; }

  void TakeSubject() {
    // SSL_get1_peer_certificate returns a reference of our own, hence the X509_free. A peer
    // without a certificate leaves subject_ empty.
    if (X509* peer = SSL_get1_peer_certificate(stream_.native_handle()); peer != nullptr) {
      subject_ = SubjectOf(peer);
      X509_free(peer);
    }
  }

 private:
  // Holds the socket by reference, so the socket must outlive this object.
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket&> stream_;
  std::string subject_;
};

}  // namespace

void TlsHandshake(boost::asio::ip::tcp::socket& socket, boost::asio::ssl::context& context, TlsRole role,
                  const std::function<bool(SSL*)>& prepare, TlsHandshakeHandler handler) {
  auto stream = std::make_unique<TcpTlsStream>(socket, context);
  // Runs before the handshake because SNI travels in its first message. When it returns false, the
  // handler is called before TlsHandshake returns, with no stream.
  if (prepare && !prepare(stream->Stream().native_handle())) {
    handler(boost::asio::error::invalid_argument, "the host name cannot be checked", nullptr);
    return;
  }
  // The completion lambda takes over the unique_ptr and so keeps the stream alive during the
  // handshake. The object itself does not move, so `raw` stays valid for starting it.
  auto* raw = stream.get();
  raw->Stream().async_handshake(
      role == TlsRole::Server ? boost::asio::ssl::stream_base::server : boost::asio::ssl::stream_base::client,
      [stream = std::move(stream), handler = std::move(handler)](boost::system::error_code error) mutable {
        if (error) {
          std::string reason = error.message();
          // The verification result adds why a certificate was refused, such as an expired one, to
          // the general handshake error.
          const long verify = SSL_get_verify_result(stream->Stream().native_handle());
          if (verify != X509_V_OK) reason += std::string(" (") + X509_verify_cert_error_string(verify) + ")";
          handler(error, reason, nullptr);
          return;
        }
        stream->TakeSubject();
        handler(error, {}, std::move(stream));
      });
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
