// HttpConnectionIo: the writes of the listener's connections
// (HttpConnection) over the stream: the bytes of a reply
// (HttpMessageBytes); the connection parses requests itself. Composed
// writes are costly to compile; made in HttpConnection itself, for each of
// its completion handlers, they made a connection's translation unit the
// longest step of a build. Here each takes its
// completion as a std::function, so it is made once for each kind of
// stream, in a translation unit of its own (HttpConnectionPlainIo.cpp,
// HttpConnectionTlsIo.cpp), which a parallel build compiles at once.
//
// A completion runs as it would for a handler of its own: on the stream's
// executor (the connection's strand), as asio runs any handler that names
// no executor of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/HttpExchange.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpConnectionIo {
 public:
  using PlainStream = boost::beast::tcp_stream;
  using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
  using Done = std::function<void(boost::system::error_code, std::size_t)>;

  HttpConnectionIo() = delete;

  // Write: all of `bytes` (a serialized reply), kept until done.
  static void Write(PlainStream& stream, std::string bytes, Done done);
  static void Write(TlsStream& stream, std::string bytes, Done done);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
