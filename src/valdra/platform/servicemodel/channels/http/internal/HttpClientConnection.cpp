#include "valdra/platform/servicemodel/channels/http/internal/HttpClientConnection.h"

#include <openssl/bio.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/string.hpp>

#include "valdra/platform/servicemodel/channels/internal/ClientTlsContext.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// SingleChunked: the response's Transfer-Encoding fields, taken together,
// name the one coding "chunked" (empty list elements aside), and it has no
// Content-Length. Beast reads any other list as "until the connection
// closes", and a coding before "chunked" (gzip) it does not undo; the
// client asks for none (no TE field), so none may come.
bool SingleChunked(const HttpClientConnection::ResponseParser::value_type& response) {
  if (response.count(http::field::content_length) != 0) return false;
  int codings = 0;
  const auto fields = response.equal_range(http::field::transfer_encoding);
  for (auto field = fields.first; field != fields.second; ++field) {
    std::string_view list(field->value().data(), field->value().size());
    while (!list.empty()) {
      const std::size_t comma = std::min(list.find(','), list.size());
      std::string_view element = list.substr(0, comma);
      list.remove_prefix(std::min(comma + 1, list.size()));
      while (!element.empty() && (element.front() == ' ' || element.front() == '\t')) element.remove_prefix(1);
      while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) element.remove_suffix(1);
      if (element.empty()) continue;
      if (++codings > 1 || !beast::iequals(beast::string_view(element.data(), element.size()), "chunked")) return false;
    }
  }
  return codings == 1;
}

}  // namespace

HttpClientConnection::HttpClientConnection(ClientTlsContext* tls) : tls_(tls) {}

HttpClientConnection::~HttpClientConnection() { Close(); }

beast::tcp_stream& HttpClientConnection::Tcp() noexcept {
  return secure_ ? beast::get_lowest_layer(*secure_) : *plain_;
}

error_code HttpClientConnection::Open(const HttpUrl& url, Clock::time_point deadline,
                                      std::chrono::milliseconds handshakeTimeout, Step& failedStep) {
  failedStep = Step::Resolve;
  std::vector<tcp::endpoint> endpoints;
  error_code error;
  const auto address = asio::ip::make_address(url.Host(), error);
  const bool hostIsIpAddress = !error;
  if (hostIsIpAddress) {
    endpoints.emplace_back(address, url.Port());
  } else {
    tcp::resolver resolver(io_);
    asio::steady_timer timer(io_, deadline);
    bool timedOut = false;
    timer.async_wait([&](error_code ec) {
      if (!ec) {
        timedOut = true;
        resolver.cancel();
      }
    });
    tcp::resolver::results_type results;
    error = Run([&](auto handler) {
      resolver.async_resolve(url.Host(), std::to_string(url.Port()),
                             [&, handler](error_code ec, tcp::resolver::results_type found) mutable {
                               results = std::move(found);
                               handler(ec);
                             });
    });
    timer.cancel();
    io_.restart();
    io_.poll();
    if (timedOut) return asio::error::timed_out;
    if (error) return error;
    for (const auto& entry : results) endpoints.push_back(entry.endpoint());
  }

  failedStep = Step::Connect;
  if (tls_ != nullptr) {
    secure_.emplace(io_, tls_->Context());
  } else {
    plain_.emplace(io_);
  }
  Tcp().expires_at(deadline);
  tcp::endpoint connected;
  error = Run([&](auto handler) {
    Tcp().async_connect(endpoints, [&, handler](error_code ec, tcp::endpoint endpoint) mutable {
      connected = endpoint;
      handler(ec);
    });
  });
  if (error) return error;
  peer_ = (connected.address().is_v6() ? "[" + connected.address().to_string() + "]" : connected.address().to_string()) +
          ":" + std::to_string(connected.port());
  Tcp().socket().set_option(tcp::no_delay(true), error);

  if (secure_) {
    failedStep = Step::Handshake;
    if (!tls_->PrepareConnection(secure_->native_handle(), url.Host(), hostIsIpAddress)) {
      return asio::error::invalid_argument;
    }
    Tcp().expires_at(std::min(deadline, Clock::now() + handshakeTimeout));
    error = HttpClientIo::Handshake(io_, *secure_);
    if (error) return error;
  }
  return {};
}

error_code HttpClientConnection::Exchange(const Request& request, std::optional<ResponseParser>& parser,
                                          const ResponseLimits& limits, Clock::time_point deadline, Step& failedStep) {
  failedStep = Step::Write;
  Tcp().expires_at(deadline);
  error_code error =
      secure_ ? HttpClientIo::Write(io_, *secure_, request) : HttpClientIo::Write(io_, *plain_, request);
  if (error) return error;
  failedStep = Step::Read;
  Tcp().expires_at(deadline);
  for (;;) {
    // A parser reads one response; each interim one gets its own (their
    // number is bounded by the deadline).
    parser.emplace();
    parser->body_limit(limits.body);
    parser->header_limit(limits.header);
    // The header first: Beast 1.74 does not hold a Content-Length body to
    // the parser's body_limit when the body arrives with the header in
    // eager mode, so a declared length is checked here, before any of it
    // is read.
    error = secure_ ? HttpClientIo::ReadHeader(io_, *secure_, buffer_, *parser)
                    : HttpClientIo::ReadHeader(io_, *plain_, buffer_, *parser);
    if (error) return error;
    const unsigned status = parser->get().result_int();
    if (status / 100 != 1 || status == 101) break;
  }
  if (parser->get().count(http::field::transfer_encoding) != 0 && !SingleChunked(parser->get())) {
    return http::error::bad_transfer_encoding;
  }
  if (const auto length = parser->content_length(); length && *length > limits.body) {
    return http::error::body_limit;
  }
  error = secure_ ? HttpClientIo::Read(io_, *secure_, buffer_, *parser)
                  : HttpClientIo::Read(io_, *plain_, buffer_, *parser);
  if (!error) ++uses_;
  return error;
}

bool HttpClientConnection::Reusable() {
  // Bytes after the last response: the server answered more than it was
  // asked, and the next reply read would not be the next request's.
  if (buffer_.size() != 0) return false;
  if (secure_) {
    SSL* ssl = secure_->native_handle();
    if (SSL_has_pending(ssl) != 0 || BIO_ctrl_pending(SSL_get_rbio(ssl)) != 0) return false;
  }
  // Anything readable on an idle connection (the end of the stream, a TLS
  // close_notify, a 408 sent before closing) means it is not one to write
  // on; only "nothing yet" does.
  char byte;
  const ssize_t got = ::recv(Tcp().socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

std::string HttpClientConnection::VerifyFailure() const {
  if (!secure_) return {};
  const long result = SSL_get_verify_result(const_cast<beast::ssl_stream<beast::tcp_stream>&>(*secure_).native_handle());
  return result == X509_V_OK ? std::string() : std::string(X509_verify_cert_error_string(result));
}

void HttpClientConnection::Close() noexcept {
  error_code ignored;
  if (plain_) plain_->socket().close(ignored);
  if (secure_) beast::get_lowest_layer(*secure_).socket().close(ignored);
  // Drops what a closed socket's cancelled operations queued.
  io_.restart();
  io_.poll(ignored);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
