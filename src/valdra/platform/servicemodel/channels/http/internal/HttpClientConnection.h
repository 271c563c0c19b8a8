// HttpClientConnection: one client connection, plain or TLS, kept alive
// between requests. It owns its io_context, so a call runs every step on
// the calling thread and a connection needs no thread of its own; one
// thread at a time uses it (the pool hands it out exclusively).
//
// Every step stops at the deadline it is given (beast::error::timeout, or
// asio::error::timed_out for name resolution). Errors come back as error
// codes with the step that failed; HttpRequestChannel turns them into the
// exceptions of its documentation. A connection whose exchange failed is
// not used again.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "valdra/platform/servicemodel/channels/http/internal/HttpClientIo.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class ClientTlsContext;

class HttpClientConnection {
 public:
  using Clock = std::chrono::steady_clock;
  using Request = HttpClientIo::Request;
  using ResponseParser = HttpClientIo::ResponseParser;
  enum class Step { Resolve, Connect, Handshake, Write, Read };

  // `tls` is null for http:// and must outlive the connection otherwise.
  explicit HttpClientConnection(ClientTlsContext* tls);
  HttpClientConnection(const HttpClientConnection&) = delete;
  HttpClientConnection& operator=(const HttpClientConnection&) = delete;
  ~HttpClientConnection();

  struct ResponseLimits {
    std::uint64_t body;    // http::error::body_limit beyond, declared or chunked
    std::uint32_t header;  // of each response's status line and fields
  };

  // Open: resolves, connects and (for TLS) completes the handshake, which
  // also stops after `handshakeTimeout`.
  boost::system::error_code Open(const HttpUrl& url, Clock::time_point deadline,
                                 std::chrono::milliseconds handshakeTimeout, Step& failedStep);
  // Exchange: writes `request` and reads the final response into `parser`
  // (made here), skipping interim 1xx responses but 101. A response framed
  // by a Transfer-Encoding other than the single coding "chunked", or by
  // one together with Content-Length, is http::error::bad_transfer_encoding
  // (RFC 9112 6.1 and 6.3: its end, and so the next response's start, is
  // not known), its body unread.
  boost::system::error_code Exchange(const Request& request, std::optional<ResponseParser>& parser,
                                     const ResponseLimits& limits, Clock::time_point deadline, Step& failedStep);
  // Reusable: an idle connection that may carry the next request: the
  // server has not closed it, and nothing arrived on it since the last
  // response (nothing of it is left unread either). Checked before the
  // request is written, so a connection that fails it can be replaced with
  // no risk of sending a request twice.
  bool Reusable();
  // VerifyFailure: why the server's certificate was refused, empty when
  // it was not.
  std::string VerifyFailure() const;
  // PeerEndpoint: "address:port" of the server, once connected.
  const std::string& PeerEndpoint() const noexcept { return peer_; }
  void Close() noexcept;

  // Uses: exchanges completed on this connection.
  unsigned Uses() const noexcept { return uses_; }
  Clock::time_point IdleSince() const noexcept { return idleSince_; }
  void MarkIdle() noexcept { idleSince_ = Clock::now(); }

 private:
  template <class Start>
  boost::system::error_code Run(Start&& start) {
    return HttpClientIo::Run(io_, std::forward<Start>(start));
  }
  boost::beast::tcp_stream& Tcp() noexcept;

  ClientTlsContext* tls_;
  boost::asio::io_context io_{1};
  std::optional<HttpClientIo::PlainStream> plain_;
  std::optional<HttpClientIo::TlsStream> secure_;
  boost::beast::flat_buffer buffer_;
  std::string peer_;
  unsigned uses_ = 0;
  Clock::time_point idleSince_ = Clock::now();
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
