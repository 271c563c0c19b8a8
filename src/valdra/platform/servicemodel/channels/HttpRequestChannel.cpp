/*
 * Sends a SOAP message as an HTTP POST and returns the reply message, keeping finished connections
 * for later calls. Request builds the HTTP request once, takes an idle connection or opens a new
 * one, exchanges the bytes, and has ReadReply turn the response into a message. Transport errors
 * go through Fail, which picks the exception type from the error and the step it happened in. The
 * pool of idle connections is the only state that calls change, and a mutex guards it; each call
 * owns its connection while using it.
 */
#include "valdra/platform/servicemodel/channels/HttpRequestChannel.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/channels/internal/ClientTlsContext.h"
#include "valdra/platform/servicemodel/channels/internal/HttpClientConnection.h"
#include "valdra/platform/servicemodel/channels/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/internal/MediaType.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

using Channels::Binding;
using Serialization::XmlReaderQuotas;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;
using internal::HttpClientConnection;
using Step = HttpClientConnection::Step;

namespace {

// Idle connections kept per channel, and how long one may stay idle: .NET's
// default MaxIdleTime is 100 s, and servers commonly drop idle connections
// sooner; a dropped one is replaced on use anyway.
constexpr std::size_t kMaxIdleConnections = 64;
constexpr auto kMaxIdleTime = std::chrono::seconds(90);
constexpr const char* kLoggerName = "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpRequestChannel";
// The largest response header block taken in.
constexpr std::uint32_t kMaxResponseHeaderSize = 64 * 1024;

// A duration as .NET prints a TimeSpan: 00:01:00, or 00:00:00.2500000.
std::string TimeSpanText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  char text[48];
  // For 90,250 ms this gives 0 hours, 1 minute, 30 seconds and a fraction of 250, printed as
  // 00:01:30.2500000.
  const long long hours = ms / 3600000, minutes = ms / 60000 % 60, seconds = ms / 1000 % 60, fraction = ms % 1000;
  if (fraction == 0) {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, seconds);
  } else {
    // The four zeros pad milliseconds to the seven fractional digits of a TimeSpan.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld0000", hours, minutes, seconds, fraction);
  }
  return text;
}

// Text of the server's that goes into a message: printable ASCII only, cut.
std::string Printable(std::string_view text, std::size_t limit = 128) {
  std::string out;
  // Works byte by byte, so a two-byte UTF-8 character becomes two question marks.
  for (char c : text.substr(0, limit)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (text.size() > limit) out += "...";
  return out;
}

// Tells a connection the peer has dropped from other failures; Request repeats a call only for
// these errors. A timeout is not among them, as the deadline is then spent.
bool IsConnectionLost(const error_code& error) {
  return error == http::error::end_of_stream || error == asio::error::eof ||
         error == asio::error::connection_reset || error == asio::error::broken_pipe ||
         error == asio::error::connection_aborted || error == asio::ssl::error::stream_truncated;
}

}  // namespace

// Everything the channel owns. The settings are fixed in the constructor, so calls read them
// without a lock.
struct HttpRequestChannel::Impl {
  // The url is parsed from the address member, not from the moved-from parameter, which relies on
  // address being declared before url.
  Impl(const Binding& b, std::string a) : binding(b), address(std::move(a)), url(internal::HttpUrl::Parse(address)) {
    if (url.Scheme() != binding.Scheme()) {
      throw ArgumentException("The provided URI scheme '" + url.Scheme() + "' is invalid; expected '" +
                                  std::string(binding.Scheme()) + "'.",
                              "address");
    }
    // Port 0 asks a listener to choose a port; a client has nothing to connect to there.
    if (url.Port() == 0) throw ArgumentException("A client cannot call port 0.", "address");
    mediaType = binding.Encoder().MediaType();
    contentType = binding.Encoder().ContentType();
    target = url.Query().empty() ? url.Path() : url.Path() + "?" + url.Query();
    if (url.IsHttps()) {
      // Made once per channel and used for each of its connections; for http it stays empty and
      // Request passes a null pointer instead.
      tls.emplace(binding.Security());
      if (!tls->VerifiesServer()) {
        Log::ValdraLogger::WriteLog(kLoggerName,
                                    "DangerousAcceptAnyServerCertificate is set: the certificate of " + url.Authority() +
                                        " is not verified, anyone can pose as that server.",
                                    Log::LogLevel::Warning);
      }
    }
  }

  // Takes the connection given back last, the one least likely to have been dropped by the server.
  // One idle for 90 s or more is destroyed on the way and the next is tried; null means the caller
  // must open a new one.
  std::unique_ptr<HttpClientConnection> TakeIdle() {
    std::lock_guard lock(mutex);
    const auto now = HttpClientConnection::Clock::now();
    while (!idle.empty()) {
      std::unique_ptr<HttpClientConnection> connection = std::move(idle.back());
      idle.pop_back();
      if (now - connection->IdleSince() < kMaxIdleTime) return connection;
    }
    return nullptr;
  }

  void GiveBack(std::unique_ptr<HttpClientConnection> connection) {
    // The time must be stamped before the connection enters the pool, because TakeIdle judges its
    // age by it.
    connection->MarkIdle();
    std::lock_guard lock(mutex);
    // When 64 are already kept, the connection is not stored and closes as the parameter goes out
    // of scope.
    if (idle.size() < kMaxIdleConnections) idle.push_back(std::move(connection));
  }

  // Does not return. The order of the tests matters: a timeout is reported as such whatever the
  // step, then come the steps before any HTTP traffic, then the error's kind. The timeout
  // parameter serves only the message text.
  [[noreturn]] void Fail(const error_code& error, Step step, const HttpClientConnection& connection,
                         std::chrono::milliseconds timeout) const {
    if (error == beast::error::timeout || error == asio::error::timed_out) {
      throw TimeoutException("The request channel timed out while waiting for a reply from '" + address + "' after " +
                             TimeSpanText(timeout) +
                             ". Increase the timeout value passed to the call to Request or increase the "
                             "SendTimeout value on the Binding.");
    }
    switch (step) {
      case Step::Resolve:
        throw EndpointNotFoundException("There was no endpoint listening at " + address +
                                        " that could accept the message: the host name '" + url.Host() +
                                        "' cannot be resolved (" + error.message() + ").");
      case Step::Connect:
        throw EndpointNotFoundException("Could not connect to " + address + ": " + error.message() + ".");
      case Step::Handshake: {
        // The reason recorded by certificate verification says more than the general TLS error,
        // which is used only when there is none.
        std::string reason = connection.VerifyFailure();
        if (reason.empty()) reason = internal::ClientTlsContext::OpenSslErrors(error.message());
        throw SecurityNegotiationException("Could not establish a secure channel with '" + url.Authority() +
                                           "': " + reason + ".");
      }
      case Step::Write:
      case Step::Read:
        break;
    }
    // stream_truncated means the connection was cut, not refused, so it goes on to the
    // closed-connection message at the end.
    if (error.category() == asio::error::get_ssl_category() && error != asio::ssl::error::stream_truncated) {
      // A server that refuses the client after the handshake (TLS 1.3 sends
      // its verdict on a client certificate with the first records).
      throw SecurityNegotiationException("The server " + url.Authority() + " refused the secure channel: " +
                                         internal::ClientTlsContext::OpenSslErrors(error.message()) + ".");
    }
    // Must precede the category test below: body_limit is an HTTP error too and would otherwise be
    // reported as an invalid response.
    if (error == http::error::body_limit) {
      throw QuotaExceededException("The maximum message size quota for incoming messages (" +
                                   std::to_string(binding.MaxReceivedMessageSize()) +
                                   ") has been exceeded. To increase the quota, use the MaxReceivedMessageSize "
                                   "property on the binding.");
    }
    // bad_version serves only to obtain the category of HTTP parser errors. The two excluded
    // errors mean that the connection ended early, not that the response was malformed.
    if (error.category() == http::make_error_code(http::error::bad_version).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
      throw ProtocolException("The reply from " + address + " is not a valid HTTP response: " + error.message() + ".");
    }
    throw CommunicationException("The connection to " + address + " was closed while " +
                                 (step == Step::Write ? "sending the request" : "receiving the reply") + ": " +
                                 error.message() + ".");
  }

  // Checks the status and content type before parsing, so that an HTML error page does not reach
  // the XML reader. A SOAP fault is returned as a message like any other reply, and the caller has
  // to test for it.
  Message ReadReply(HttpClientConnection::ResponseParser& parser) const {
    auto& response = parser.get();
    const unsigned status = response.result_int();
    const std::string contentType(response[http::field::content_type]);
    const bool soap = internal::MediaType::Parse(contentType).Is(mediaType);
    // Tested before the content type, so a 404 means a missing endpoint even when it carries a
    // SOAP body.
    if (status == 404) {
      throw EndpointNotFoundException("There was no endpoint listening at " + address +
                                      " that could accept the message (HTTP 404 Not Found).");
    }
    if (!soap) {
      // SOAP replies come with 200 or 500, so for those two the content type is the thing to
      // report. Any other status, such as 503 with an HTML page, is reported by its number and
      // reason.
      if (status != 200 && status != 500) {
        throw ProtocolException("The remote server returned an unexpected response: (" + std::to_string(status) +
                                ") " + Printable(std::string_view(response.reason().data(), response.reason().size())) + ".");
      }
      throw ProtocolException("The content type '" + Printable(contentType) +
                              "' of the response message does not match the content type of the binding (" +
                              contentType + "); HTTP status " + std::to_string(status) + ".");
    }
    XmlReaderQuotas quotas = binding.ReaderQuotas();
    // Lowers the copied quota to the message limit: with a document quota of 1,000,000 and a limit
    // of 65,536 the reader gets 65,536. A smaller document quota is kept.
    if (quotas.MaxDocumentSize > binding.MaxReceivedMessageSize()) {
      quotas.MaxDocumentSize = static_cast<std::size_t>(binding.MaxReceivedMessageSize());
    }
    Message reply = binding.Encoder().ReadMessage(response.body(), quotas);
    // A fault is accepted with any status that got this far, an ordinary message only with 200.
    if (status != 200 && !reply.IsFault()) {
      throw ProtocolException("The remote server returned an unexpected response: (" + std::to_string(status) +
                              ") " + Printable(std::string_view(response.reason().data(), response.reason().size())) + ", with a message that is not a fault.");
    }
    return reply;
  }

  HttpClientConnection::Request MakeRequest(const Message& message) const {
    HttpClientConnection::Request request(http::verb::post, target, 11);
    request.set(http::field::host, url.Authority());
    const std::string& action = message.Headers().Action();
    // The cast to unsigned keeps bytes from 0x80 up, which are negative where char is signed, from
    // being taken for control characters.
    for (char c : action) {
      // An action is a URI; a quote or control character would end or split
      // the header that carries it.
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) {
        throw ArgumentException("The message's action holds a quote or a control character.", "message");
      }
    }
    // SOAP 1.1 carries the action in a header of its own, sent as a pair of quotes when the action
    // is empty. SOAP 1.2 makes it a parameter of the content type, as in application/soap+xml;
    // action="urn:shop/Get".
    if (binding.MessageVersion().Envelope() == EnvelopeVersion::Soap11) {
      request.set(http::field::content_type, contentType);
      request.set("SOAPAction", "\"" + action + "\"");
    } else {
      // Binary requests carry their action in the envelope only, as .NET's.
      const bool binary = binding.Encoder().Encoding() == MessageEncoding::Binary;
      request.set(http::field::content_type,
                  action.empty() || binary ? contentType : contentType + "; action=\"" + action + "\"");
    }
    request.keep_alive(true);
    // The body must be written before prepare_payload, which derives the length header from it.
    binding.Encoder().WriteMessage(message, request.body());
    request.prepare_payload();
    return request;
  }

  // Makes one call, from encoding to the decoded reply. The message version has to match the
  // binding's, since the headers and the encoder are chosen by the binding.
  Message Request(const Message& message, std::chrono::milliseconds timeout) {
    if (message.Version() != binding.MessageVersion()) {
      throw ArgumentException("The message is " + std::string(message.Version().ToString()) + " but the binding speaks " +
                                  std::string(binding.MessageVersion().ToString()) + ".",
                              "message");
    }
    // One deadline covers connecting, sending, receiving and a repeated attempt: if 5 s of 60 s
    // are used up on a stale connection, 55 s remain for the fresh one.
    const auto deadline = HttpClientConnection::Clock::now() + timeout;
    // Built once, outside the loop, so a repeated attempt sends the same bytes and an invalid
    // message fails before a connection is touched.
    const HttpClientConnection::Request request = MakeRequest(message);
    // A kept connection the server has closed in the meantime fails at once,
    // before any byte of a reply: then the call is made once more, on a
    // fresh connection (never on a second kept one, which may be as stale).
    // A fresh connection that fails is not tried again.
    for (int attempt = 0;; ++attempt) {
      std::unique_ptr<HttpClientConnection> connection = attempt == 0 ? TakeIdle() : nullptr;
      const bool reused = connection != nullptr;
      // Open and Exchange take step by reference, so that after an error it tells Fail how far
      // they came.
      Step step = Step::Connect;
      error_code error;
      if (!reused) {
        connection = std::make_unique<HttpClientConnection>(tls ? &*tls : nullptr);
        error = connection->Open(url, deadline, step);
        if (error) Fail(error, step, *connection, timeout);
      }
      // A new parser for each attempt, as a parser holds the state of a single response.
      HttpClientConnection::ResponseParser parser;
      parser.body_limit(binding.MaxReceivedMessageSize());
      parser.header_limit(kMaxResponseHeaderSize);
      error = connection->Exchange(request, parser, binding.MaxReceivedMessageSize(), deadline, step);
      if (error) {
        // Repeats only if the connection came from the pool, no byte of a reply was read and the
        // peer dropped it. The loop ends by the second pass, which does not use the pool.
        if (reused && attempt == 0 && !parser.got_some() && IsConnectionLost(error)) continue;
        Fail(error, step, *connection, timeout);
      }
      // A response with Connection: close, or one not read to its end, leaves a connection that
      // cannot carry another request.
      const bool keep = parser.get().keep_alive() && parser.is_done();
      Message reply = ReadReply(parser);
      // If ReadReply throws, this is not reached and the connection is closed instead of being
      // kept.
      if (keep) GiveBack(std::move(connection));
      return reply;
    }
  }

  // A copy, so later changes to the caller's binding do not affect this channel.
  const Binding binding;
  const std::string address;
  const internal::HttpUrl url;
  std::string mediaType;    // of the binding's message version
  std::string contentType;  // as sent, without the action
  std::string target;       // of the request line
  std::optional<internal::ClientTlsContext> tls;
  mutable std::mutex mutex;
  // Declared after tls, so that the connections, which were given a pointer to that context, are
  // destroyed before it.
  std::vector<std::unique_ptr<HttpClientConnection>> idle;
};

HttpRequestChannel::HttpRequestChannel(const Binding& binding, std::string address)
    : impl_(std::make_unique<Impl>(binding, std::move(address))) {}

// Defined here because destroying impl_ needs the complete Impl, which the header does not have.
HttpRequestChannel::~HttpRequestChannel() = default;

const Binding& HttpRequestChannel::ChannelBinding() const noexcept { return impl_->binding; }

const std::string& HttpRequestChannel::Address() const noexcept { return impl_->address; }

// Needs no check of its own, as SetSendTimeout accepts only positive values.
Message HttpRequestChannel::Request(const Message& message) { return impl_->Request(message, impl_->binding.SendTimeout()); }

Message HttpRequestChannel::Request(const Message& message, std::chrono::milliseconds timeout) {
  if (timeout <= std::chrono::milliseconds::zero()) {
    throw ArgumentOutOfRangeException("timeout", "A timeout must be positive.");
  }
  return impl_->Request(message, timeout);
}

std::size_t HttpRequestChannel::IdleConnections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->idle.size();
}

// Closes the idle connections only. A call in flight goes on and may put its connection back, and
// a later Request simply opens a new one.
void HttpRequestChannel::Close() noexcept {
  // Declared outside the locked block, so the connections are destroyed after the mutex is
  // released and closing them does not hold up other calls.
  std::vector<std::unique_ptr<HttpClientConnection>> closing;
  {
    std::lock_guard lock(impl_->mutex);
    closing.swap(impl_->idle);
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
