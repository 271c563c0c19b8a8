// HttpClientIoSteps: the bodies of HttpClientIo's steps, for any stream;
// included only by the translation unit of each kind (see HttpClientIo.h).
#pragma once

#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/HttpClientIo.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpMessageBytes.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpClientIoSteps {
 public:
  HttpClientIoSteps() = delete;

  template <class Stream>
  static boost::system::error_code Write(boost::asio::io_context& io, Stream& stream,
                                         const HttpClientIo::Request& request) {
    // asio::buffer only points into this string and copies nothing, so the string must outlive the
    // write. It does as a local, since Run returns only once the handler has run or io has no work
    // left.
    const std::string bytes = HttpMessageBytes::Of(request);
    return HttpClientIo::Run(
        io, [&](auto handler) { boost::asio::async_write(stream, boost::asio::buffer(bytes), handler); });
  }

  template <class Stream>
  static boost::system::error_code ReadHeader(boost::asio::io_context& io, Stream& stream,
                                              boost::beast::flat_buffer& buffer, HttpClientIo::ResponseParser& parser) {
    // The read may take in bytes beyond the header. They stay in `buffer`, so Read must be given
    // the same buffer and parser or the start of the body is lost.
    return HttpClientIo::Run(
        io, [&](auto handler) { boost::beast::http::async_read_header(stream, buffer, parser, handler); });
  }

  template <class Stream>
  static boost::system::error_code Read(boost::asio::io_context& io, Stream& stream, boost::beast::flat_buffer& buffer,
                                        HttpClientIo::ResponseParser& parser) {
    // Continues from the parser's state until the message is complete. Bytes past its end stay in
    // `buffer`, where HttpClientConnection::Reusable finds them and turns the connection down.
    return HttpClientIo::Run(io,
                             [&](auto handler) { boost::beast::http::async_read(stream, buffer, parser, handler); });
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
