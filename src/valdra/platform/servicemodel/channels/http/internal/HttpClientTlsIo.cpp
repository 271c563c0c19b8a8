// HttpClientIo over TLS (see HttpClientIo.h).
#include <boost/asio/ssl/stream_base.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/HttpClientIoSteps.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

using boost::system::error_code;

error_code HttpClientIo::Write(boost::asio::io_context& io, TlsStream& stream, const Request& request) {
  // `stream` makes the template deduce TlsStream, so Beast's and Asio's TLS write operations are
  // instantiated in this translation unit.
  return HttpClientIoSteps::Write(io, stream, request);
}

error_code HttpClientIo::ReadHeader(boost::asio::io_context& io, TlsStream& stream, boost::beast::flat_buffer& buffer,
                                    ResponseParser& parser) {
  return HttpClientIoSteps::ReadHeader(io, stream, buffer, parser);
}

error_code HttpClientIo::Read(boost::asio::io_context& io, TlsStream& stream, boost::beast::flat_buffer& buffer,
                              ResponseParser& parser) {
  return HttpClientIoSteps::Read(io, stream, buffer, parser);
}

error_code HttpClientIo::Handshake(boost::asio::io_context& io, TlsStream& stream) {
  // Must succeed before the first Write or ReadHeader on the stream. No deadline is set here:
  // HttpClientConnection::Open prepares the SSL handle and sets the expiry on the tcp_stream
  // beneath first. The handler gets an error code alone, without a byte count, which Run's
  // variadic handler accepts too.
  return Run(io, [&](auto handler) { stream.async_handshake(boost::asio::ssl::stream_base::client, handler); });
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
