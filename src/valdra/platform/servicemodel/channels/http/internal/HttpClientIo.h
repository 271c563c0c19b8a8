// HttpClientIo: the steps of HttpClientConnection that Beast composes over
// its stream: the request's write and the response's reads over plain TCP,
// and over TLS with the handshake. Beast's composed operations, made once
// for each kind of stream, are the costliest code of the client to compile,
// so each kind is instantiated in a translation unit of its own
// (HttpClientPlainIo.cpp, HttpClientTlsIo.cpp), which a parallel build
// compiles at once; HttpClientConnection.cpp includes neither.
//
// Each step starts its operation and runs the connection's io_context on
// the calling thread until it completes (see Run), within the deadline set
// on the stream.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpClientIo {
 public:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using ResponseParser = boost::beast::http::response_parser<boost::beast::http::string_body>;
  using PlainStream = boost::beast::tcp_stream;
  using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  HttpClientIo() = delete;

  static boost::system::error_code Write(boost::asio::io_context& io, PlainStream& stream, const Request& request);
  static boost::system::error_code Write(boost::asio::io_context& io, TlsStream& stream, const Request& request);
  static boost::system::error_code ReadHeader(boost::asio::io_context& io, PlainStream& stream,
                                              boost::beast::flat_buffer& buffer, ResponseParser& parser);
  static boost::system::error_code ReadHeader(boost::asio::io_context& io, TlsStream& stream,
                                              boost::beast::flat_buffer& buffer, ResponseParser& parser);
  // Read: the rest of the response whose header ReadHeader read.
  static boost::system::error_code Read(boost::asio::io_context& io, PlainStream& stream,
                                        boost::beast::flat_buffer& buffer, ResponseParser& parser);
  static boost::system::error_code Read(boost::asio::io_context& io, TlsStream& stream,
                                        boost::beast::flat_buffer& buffer, ResponseParser& parser);
  static boost::system::error_code Handshake(boost::asio::io_context& io, TlsStream& stream);

  // Run: starts one asynchronous step (`start` gets its completion handler)
  // and runs `io` until it completes. Handlers left over from an earlier
  // step (a cancelled timer) run here too, harmlessly: Beast tells its own
  // stale timer callbacks apart.
  template <class Start>
  static boost::system::error_code Run(boost::asio::io_context& io, Start&& start) {
    boost::system::error_code result;
    bool done = false;
    start([&](boost::system::error_code ec, auto&&...) {
      result = ec;
      done = true;
    });
    io.restart();
    while (!done && io.run_one() != 0) {
    }
    return done ? result : boost::system::error_code(boost::asio::error::operation_aborted);
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
