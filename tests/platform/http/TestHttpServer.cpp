#include "platform/http/TestHttpServer.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace Valdra::Common::Toolkit::Tests {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// The acceptor already listens on a free port before the thread starts, so clients can connect as
// soon as the constructor returns.
TestHttpServer::TestHttpServer(ConnectionHandler handler)
    : handler_(std::move(handler)), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  port_ = acceptor_.local_endpoint().port();
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  stopping_ = true;
  boost::system::error_code ignored;
  // Wakes the blocked accept with a connection of our own.
  {
    tcp::socket poke(io_);
    poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ignored);
  }
  acceptThread_.join();
  acceptor_.close(ignored);
  // The accept thread has ended, so both lists are final. Shutting the sockets down wakes handlers
  // blocked in a read, without which the joins could wait forever.
  std::lock_guard lock(mutex_);
  for (auto& socket : sockets_) socket->shutdown(tcp::socket::shutdown_both, ignored);
  for (auto& thread : threads_) thread.join();
}

void TestHttpServer::AcceptLoop() {
  for (;;) {
    auto socket = std::make_shared<Socket>(io_);
    boost::system::error_code error;
    acceptor_.accept(*socket, error);
    // Also drops the destructor's own connection, which is neither counted nor handled.
    if (stopping_ || error) return;
    ++connections_;
    std::lock_guard lock(mutex_);
    sockets_.push_back(socket);
    threads_.emplace_back([this, socket] {
      try {
        handler_(*socket);
      } catch (const std::exception&) {
        // A connection the test (or the client) broke off.
      }
      boost::system::error_code ignored;
      socket->shutdown(tcp::socket::shutdown_both, ignored);
    });
  }
}

// Serves up to limit requests on one connection, then returns and lets it close. The connection
// ends earlier on an error or when either side declines keep-alive.
TestHttpServer::ConnectionHandler TestHttpServer::Answering(RequestHandler answer, int limit) {
  return [answer = std::move(answer), limit](Socket& socket) {
    boost::beast::flat_buffer buffer;
    for (int served = 0; served < limit; ++served) {
      Request request;
      boost::system::error_code error;
      http::read(socket, buffer, request, error);
      if (error) return;
      Response response = answer(request);
      response.version(11);
      // An answer that sets Connection itself keeps it; otherwise it follows the request.
      if (response.count(http::field::connection) == 0) response.keep_alive(request.keep_alive());
      response.prepare_payload();
      http::write(socket, response, error);
      if (error || !request.keep_alive() || !response.keep_alive()) return;
    }
  };
}

// Reads one whole request, then writes the bytes unchanged, so they need not be valid HTTP.
TestHttpServer::ConnectionHandler TestHttpServer::Raw(std::string bytes) {
  return [bytes = std::move(bytes)](Socket& socket) {
    boost::beast::flat_buffer buffer;
    Request request;
    boost::system::error_code error;
    http::read(socket, buffer, request, error);
    if (error) return;
    asio::write(socket, asio::buffer(bytes), error);
  };
}

TestHttpServer::ConnectionHandler TestHttpServer::Silent() {
  return [](Socket& socket) {
    char byte;
    boost::system::error_code error;
    // Returns when the client gives up or the server stops.
    while (!error) socket.read_some(asio::buffer(&byte, 1), error);
  };
}

TestHttpServer::Response TestHttpServer::Reply(unsigned status, std::string contentType, std::string body) {
  Response response(static_cast<http::status>(status), 11);
  if (!contentType.empty()) response.set(http::field::content_type, contentType);
  response.body() = std::move(body);
  return response;
}

}  // namespace Valdra::Common::Toolkit::Tests
