// RawHttpConnection: a test client that sends bytes as they are, and reads
// what comes back within a bounded time, to put a listener through input no
// well-behaved client would send.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace HttpTests {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

class RawHttpConnection {
 public:
  explicit RawHttpConnection(std::uint16_t port, std::string_view host = "127.0.0.1") : socket_(io_) {
    socket_.connect({net::ip::make_address(std::string(host)), port});
  }

  void Send(std::string_view bytes) {
    boost::system::error_code ignored;
    net::write(socket_, net::buffer(bytes.data(), bytes.size()), ignored);
  }

  // ReadResponse: the next response, or none when the connection closed or
  // nothing whole came within `limit`.
  std::optional<http::response<http::string_body>> ReadResponse(
      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 << 20);
    parser.skip(skipBody_);
    boost::system::error_code result = net::error::would_block;
    http::async_read(socket_, buffer_, parser, [&](boost::system::error_code error, std::size_t) { result = error; });
    Run(limit);
    if (result) return std::nullopt;
    return parser.release();
  }

  // ReadInterim: the next response header only (a 100 Continue).
  std::optional<unsigned> ReadStatusOnly(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    http::response_parser<http::empty_body> parser;
    boost::system::error_code result = net::error::would_block;
    http::async_read_header(socket_, buffer_, parser,
                            [&](boost::system::error_code error, std::size_t) { result = error; });
    Run(limit);
    if (result) return std::nullopt;
    return parser.get().result_int();
  }

  // ClosedByPeer: the peer closed (end of stream or reset) within `limit`;
  // whatever came before is dropped.
  bool ClosedByPeer(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::array<char, 4096> chunk{};
    bool closed = false;
    bool done = false;
    std::function<void()> readMore = [&] {
      socket_.async_read_some(net::buffer(chunk), [&](boost::system::error_code error, std::size_t) {
        if (error) {
          closed = error == net::error::eof || error == net::error::connection_reset;
          done = true;
          return;
        }
        readMore();
      });
    };
    buffer_.consume(buffer_.size());
    readMore();
    Run(limit);
    return done && closed;
  }

  // ReadUntilClosed: every byte that comes until the peer closes (then
  // `closed` is set) or `limit` passes.
  std::string ReadUntilClosed(bool& closed, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string received(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    buffer_.consume(buffer_.size());
    std::array<char, 4096> chunk{};
    closed = false;
    std::function<void()> readMore = [&] {
      socket_.async_read_some(net::buffer(chunk), [&](boost::system::error_code error, std::size_t n) {
        received.append(chunk.data(), n);
        if (error) {
          closed = error == net::error::eof || error == net::error::connection_reset;
          return;
        }
        readMore();
      });
    };
    readMore();
    Run(limit);
    return received;
  }

  // Available: bytes that came and are not read yet.
  std::size_t Available() {
    boost::system::error_code ignored;
    return socket_.available(ignored);
  }

  // NativeHandle: the socket's descriptor, for socket options.
  int NativeHandle() { return socket_.native_handle(); }

  void Close() {
    boost::system::error_code ignored;
    socket_.shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

 private:
  void Run(std::chrono::milliseconds limit) {
    io_.restart();
    io_.run_for(limit);
    if (!io_.stopped()) {
      socket_.cancel();
      io_.restart();
      io_.run_for(std::chrono::seconds(1));
    }
  }

  net::io_context io_;
  net::ip::tcp::socket socket_;
  beast::flat_buffer buffer_;
  bool skipBody_ = false;
};

// Post: a well-formed POST of `body` with Content-Length.
inline std::string Post(std::string_view path, std::string_view body, std::string_view extraHeaders = {}) {
  return "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n" +
         std::string(extraHeaders) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

}  // namespace HttpTests
