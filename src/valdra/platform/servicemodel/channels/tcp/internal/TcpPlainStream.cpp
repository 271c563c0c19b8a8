// The plain octets of a net.tcp connection (see TcpByteStream.h).
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "valdra/platform/servicemodel/channels/tcp/internal/TcpByteStream.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

class TcpPlainStream final : public TcpByteStream {
 public:
  explicit TcpPlainStream(boost::asio::ip::tcp::socket& socket) : socket_(socket) {}

  // Completes with whatever has arrived, which may be part of a record or several; the session
  // gathers it in its own input.
  void ReadSome(boost::asio::mutable_buffer buffer, IoHandler handler) override {
    socket_.async_read_some(buffer, std::move(handler));
  }
  // async_write repeats partial writes until the buffer is out or an error comes, so the session
  // must not start another write before the handler runs.
  void Write(boost::asio::const_buffer buffer, IoHandler handler) override {
    boost::asio::async_write(socket_, buffer, std::move(handler));
  }
  // The answer false lets Linger shut down the sending half of the socket.
  bool IsTls() const noexcept override { return false; }
  std::string PeerCertificateSubject() const override { return {}; }

 private:
  boost::asio::ip::tcp::socket& socket_;
};

}  // namespace

std::unique_ptr<TcpByteStream> MakePlainStream(boost::asio::ip::tcp::socket& socket) {
  return std::make_unique<TcpPlainStream>(socket);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
