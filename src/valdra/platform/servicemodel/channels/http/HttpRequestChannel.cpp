#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/channels/internal/ClientTlsContext.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpClientConnection.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/http/internal/MediaType.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"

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
// The name the channel's events carry (the logger they go to by default).
constexpr std::string_view kEventSource = "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpRequestChannel";
// The largest response header block taken in.
constexpr std::uint32_t kMaxResponseHeaderSize = 64 * 1024;

// A duration as .NET prints a TimeSpan: 00:01:00, or 00:00:00.2500000.
std::string TimeSpanText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  char text[48];
  const long long hours = ms / 3600000, minutes = ms / 60000 % 60, seconds = ms / 1000 % 60, fraction = ms % 1000;
  if (fraction == 0) {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld0000", hours, minutes, seconds, fraction);
  }
  return text;
}

// Text of the server's that goes into a message: printable ASCII only, runs
// of white space as one space, cut at `limit` bytes of the original.
std::string Printable(std::string_view text, std::size_t limit = 128) {
  std::string out;
  for (char c : text.substr(0, limit)) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += (c > 0x20 && c < 0x7f) ? c : '?';
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

// The start of a reply's body for the message of an error, as .NET quotes
// it: a server's error page often says why (a 415 names the type it wants).
std::string BodyNote(std::string_view body) {
  if (body.empty()) return {};
  return " The reply's body: '" + Printable(body, 256) + "'.";
}

}  // namespace

struct HttpRequestChannel::Impl {
  Impl(const Binding& b, std::string a, std::shared_ptr<ITransportEventSink> sink)
      : binding(b), address(std::move(a)), url(internal::HttpUrl::Parse(address)) {
    events.SetSink(std::move(sink));
    if (url.Scheme() != binding.Scheme() || url.IsNetTcp()) {
      throw ArgumentException("The provided URI scheme '" + url.Scheme() + "' is invalid; expected '" +
                                  std::string(binding.Scheme()) + "'.",
                              "address");
    }
    if (url.Port() == 0) throw ArgumentException("A client cannot call port 0.", "address");
    mediaType = binding.Encoder().MediaType();
    contentType = binding.Encoder().ContentType();
    target = url.Query().empty() ? url.Path() : url.Path() + "?" + url.Query();
    if (url.IsHttps()) {
      tls.emplace(binding.Security());
      if (!tls->VerifiesServer()) {
        events.Report(TransportEventLevel::Warning, "DangerousAcceptAnyServerCertificate is set: the certificate of " +
                                                        url.Authority() +
                                                        " is not verified, anyone can pose as that server.");
      }
    }
  }

  // TakeIdle: the most recently used kept connection that is still
  // Reusable, or null; the others it passes are closed.
  std::unique_ptr<HttpClientConnection> TakeIdle() {
    std::vector<std::unique_ptr<HttpClientConnection>> stale;  // closed after the lock is released
    std::lock_guard lock(mutex);
    const auto now = HttpClientConnection::Clock::now();
    while (!idle.empty()) {
      std::unique_ptr<HttpClientConnection> connection = std::move(idle.back());
      idle.pop_back();
      if (now - connection->IdleSince() < kMaxIdleTime && connection->Reusable()) return connection;
      stale.push_back(std::move(connection));
    }
    return nullptr;
  }

  void GiveBack(std::unique_ptr<HttpClientConnection> connection) {
    connection->MarkIdle();
    std::lock_guard lock(mutex);
    if (idle.size() < kMaxIdleConnections) idle.push_back(std::move(connection));
  }

  [[noreturn]] void Fail(const error_code& error, Step step, const HttpClientConnection& connection,
                         std::chrono::milliseconds timeout, HttpClientConnection::Clock::time_point deadline,
                         bool reused) const {
    if (step == Step::Handshake && error == beast::error::timeout && HttpClientConnection::Clock::now() < deadline) {
      throw TimeoutException("The secure channel with '" + url.Authority() +
                             "' was not established within the OpenTimeout of " +
                             TimeSpanText(binding.OpenTimeout()) +
                             " (the TLS handshake). Increase the OpenTimeout value on the Binding.");
    }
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
        std::string reason = connection.VerifyFailure();
        if (reason.empty()) reason = internal::ClientTlsContext::OpenSslErrors(error.message());
        throw SecurityNegotiationException("Could not establish a secure channel with '" + url.Authority() +
                                           "': " + reason + ".");
      }
      case Step::Write:
      case Step::Read:
        break;
    }
    if (error.category() == asio::error::get_ssl_category() && error != asio::ssl::error::stream_truncated) {
      // A server that refuses the client after the handshake (TLS 1.3 sends
      // its verdict on a client certificate with the first records).
      throw SecurityNegotiationException("The server " + url.Authority() + " refused the secure channel: " +
                                         internal::ClientTlsContext::OpenSslErrors(error.message()) + ".");
    }
    if (error == http::error::body_limit) {
      throw QuotaExceededException("The maximum message size quota for incoming messages (" +
                                   std::to_string(binding.MaxReceivedMessageSize()) +
                                   ") has been exceeded. To increase the quota, use the MaxReceivedMessageSize "
                                   "property on the binding.");
    }
    if (error == http::error::bad_transfer_encoding) {
      throw ProtocolException("The reply from " + address +
                              " is not a valid HTTP response: its framing is a Transfer-Encoding other than the "
                              "single coding 'chunked', or one together with a Content-Length.");
    }
    if (error.category() == http::make_error_code(http::error::bad_version).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
      throw ProtocolException("The reply from " + address + " is not a valid HTTP response: " + error.message() + ".");
    }
    // A request once written may have been read and run, whatever became
    // of the reply: it is not sent again (see the header).
    throw CommunicationException("The connection to " + address + (reused ? ", kept alive from an earlier call," : "") +
                                 " was closed while " +
                                 (step == Step::Write ? "sending the request" : "receiving the reply") + ": " +
                                 error.message() +
                                 ". The server may have received the request, so it was not sent again.");
  }

  Message ReadReply(HttpClientConnection::ResponseParser& parser) const {
    auto& response = parser.get();
    const unsigned status = response.result_int();
    const auto typeField = response[http::field::content_type];
    const std::string_view serverType(typeField.data(), typeField.size());
    const std::string& body = response.body();
    const bool soap = internal::MediaType::Parse(serverType).Is(mediaType);
    const auto unexpectedStatus = [&] {
      return ProtocolException("The remote server returned an unexpected response: (" + std::to_string(status) + ") " +
                               Printable(std::string_view(response.reason().data(), response.reason().size())) +
                               "." + BodyNote(body));
    };
    if (status == 404) {
      throw EndpointNotFoundException("There was no endpoint listening at " + address +
                                      " that could accept the message (HTTP 404 Not Found).");
    }
    if (!soap) {
      if (status != 200 && status != 500) throw unexpectedStatus();
      throw ProtocolException("The content type '" + Printable(serverType) +
                              "' of the response message does not match the content type of the binding (" +
                              contentType + "); HTTP status " + std::to_string(status) + "." + BodyNote(body));
    }
    // A SOAP type on an empty error reply promises no envelope (a 401 of a
    // proxy, a redirect): its status is what tells.
    if (status != 200 && body.empty()) throw unexpectedStatus();
    XmlReaderQuotas quotas = binding.ReaderQuotas();
    if (quotas.MaxDocumentSize > binding.MaxReceivedMessageSize()) {
      quotas.MaxDocumentSize = static_cast<std::size_t>(binding.MaxReceivedMessageSize());
    }
    Message reply = binding.Encoder().ReadMessage(body, quotas);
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
    for (char c : action) {
      // An action is a URI; a quote or control character would end or split
      // the header that carries it.
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) {
        throw ArgumentException("The message's action holds a quote or a control character.", "message");
      }
    }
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
    binding.Encoder().WriteMessage(message, request.body());
    request.prepare_payload();
    return request;
  }

  // Exchange: writes `message` and reads the answer into `parser`; the
  // connection is kept for the next call when the server keeps it.
  void Exchange(const Message& message, std::chrono::milliseconds timeout,
                std::optional<HttpClientConnection::ResponseParser>& parser) {
    if (message.Version() != binding.MessageVersion()) {
      throw ArgumentException("The message is " + std::string(message.Version().ToString()) + " but the binding speaks " +
                                  std::string(binding.MessageVersion().ToString()) + ".",
                              "message");
    }
    const auto deadline = HttpClientConnection::Clock::now() + timeout;
    const HttpClientConnection::Request request = MakeRequest(message);
    // A kept connection is used only when it is found open and quiet just
    // before the request is written (TakeIdle); one found closed is
    // replaced, which is safe since nothing of this request went out on it.
    // Once written, a request is never sent again: a server that closes
    // without a reply may have run it.
    std::unique_ptr<HttpClientConnection> connection = TakeIdle();
    const bool reused = connection != nullptr;
    Step step = Step::Connect;
    error_code error;
    if (!reused) {
      connection = std::make_unique<HttpClientConnection>(tls ? &*tls : nullptr);
      error = connection->Open(url, deadline, binding.OpenTimeout(), step);
      if (error) Fail(error, step, *connection, timeout, deadline, false);
    }
    error = connection->Exchange(request, parser, {binding.MaxReceivedMessageSize(), kMaxResponseHeaderSize}, deadline,
                                 step);
    if (error) Fail(error, step, *connection, timeout, deadline, reused);
    if (parser->get().keep_alive() && parser->is_done()) GiveBack(std::move(connection));
  }

  Message Request(const Message& message, std::chrono::milliseconds timeout) {
    std::optional<HttpClientConnection::ResponseParser> parser;
    Exchange(message, timeout, parser);
    return ReadReply(*parser);
  }

  void SendOneWay(const Message& message) {
    std::optional<HttpClientConnection::ResponseParser> parser;
    Exchange(message, binding.SendTimeout(), parser);
    const unsigned status = parser->get().result_int();
    if ((status == 202 || status == 200) && parser->get().body().empty()) return;
    (void)ReadReply(*parser);
  }

  const Binding binding;
  internal::TransportEvents events{kEventSource};
  const std::string address;
  const internal::HttpUrl url;
  std::string mediaType;    // of the binding's message version
  std::string contentType;  // as sent, without the action
  std::string target;       // of the request line
  std::optional<internal::ClientTlsContext> tls;
  mutable std::mutex mutex;
  std::vector<std::unique_ptr<HttpClientConnection>> idle;
};

HttpRequestChannel::HttpRequestChannel(const Binding& binding, std::string address,
                                       std::shared_ptr<ITransportEventSink> events)
    : impl_(std::make_unique<Impl>(binding, std::move(address), std::move(events))) {}

void HttpRequestChannel::SetEventSink(std::shared_ptr<ITransportEventSink> sink) {
  impl_->events.SetSink(std::move(sink));
}

HttpRequestChannel::~HttpRequestChannel() = default;

const Binding& HttpRequestChannel::ChannelBinding() const noexcept { return impl_->binding; }

const std::string& HttpRequestChannel::Address() const noexcept { return impl_->address; }

Message HttpRequestChannel::Request(const Message& message) { return impl_->Request(message, impl_->binding.SendTimeout()); }

void HttpRequestChannel::SendOneWay(const Message& message) { impl_->SendOneWay(message); }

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

void HttpRequestChannel::Close() noexcept {
  std::vector<std::unique_ptr<HttpClientConnection>> closing;
  {
    std::lock_guard lock(impl_->mutex);
    closing.swap(impl_->idle);
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
