// TestHttpServer: a small server on 127.0.0.1 (port chosen by the system)
// for the client channel tests. Each accepted connection runs the test's
// handler on a thread of its own; the destructor stops accepting, shuts
// every connection down (so a handler blocked in a read returns) and joins
// the threads, also when the test failed.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Valdra::Common::Toolkit::Tests {

class TestHttpServer {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  using ConnectionHandler = std::function<void(Socket&)>;
  using RequestHandler = std::function<Response(const Request&)>;

  explicit TestHttpServer(ConnectionHandler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  unsigned short Port() const noexcept { return port_; }
  std::string Url(const std::string& path = "/shop") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Connections: accepted so far.
  int Connections() const noexcept { return connections_.load(); }

  // Answering: a handler that reads requests on a kept-alive connection
  // and answers each with `answer` (at most `limit` per connection, then it
  // closes the connection without a word, as a server's idle close looks).
  static ConnectionHandler Answering(RequestHandler answer, int limit = 1 << 30);
  // Raw: a handler that reads one request and writes `bytes` as they are,
  // then closes.
  static ConnectionHandler Raw(std::string bytes);
  // Silent: a handler that reads and never answers.
  static ConnectionHandler Silent();

  // Reply: a response of `status` with `contentType` and `body`.
  static Response Reply(unsigned status, std::string contentType, std::string body);

 private:
  void AcceptLoop();

  ConnectionHandler handler_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::shared_ptr<Socket>> sockets_;
  std::vector<std::thread> threads_;
  std::thread acceptThread_;
};

}  // namespace Valdra::Common::Toolkit::Tests
