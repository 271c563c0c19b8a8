/*
 * Turns a parsed Beast request into the listener's request and the listener's reply back into a
 * Beast response, and picks the reply for a read that failed. The functions keep no state: Limit
 * has to run on a parser before it reads, since the 413 and 431 replies come from the limits it
 * sets.
 */
#include "valdra/platform/servicemodel/channels/internal/HttpExchange.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace http = boost::beast::http;

void HttpExchange::Limit(Parser& parser, const Binding& binding) {
  const std::size_t header = binding.MaxRequestHeaderSize();
  // The parser takes its header limit as 32 bits; a larger setting is capped at UINT32_MAX, where
  // a plain cast would cut it down to its low bits.
  parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(header, UINT32_MAX)));
  parser.body_limit(static_cast<std::uint64_t>(binding.MaxReceivedMessageSize()));
}

HttpListenerResponse HttpExchange::PlainResponse(int status) {
  HttpListenerResponse reply;
  reply.StatusCode = status;
  reply.ContentType = "text/plain; charset=utf-8";
  const auto reason = http::obsolete_reason(static_cast<http::status>(status));
  reply.Body.assign(reason.data(), reason.size());
  reply.CloseConnection = true;
  return reply;
}

std::optional<HttpListenerResponse> HttpExchange::ReadErrorResponse(const boost::system::error_code& error,
                                                                    bool gotSome) {
  if (error == http::error::body_limit) return PlainResponse(413);
  if (error == http::error::header_limit) return PlainResponse(431);
  if (error == boost::beast::error::timeout) {
    // A timeout before the first byte is an idle connection, not a late request, so it ends
    // without a reply.
    if (gotSome) return PlainResponse(408);
    return std::nullopt;
  }
  // The category is taken from an arbitrary HTTP parser error: whatever else the parser rejects is
  // malformed input and gets 400, while socket errors have another category and get no reply.
  if (error.category() == http::make_error_code(http::error::bad_method).category()) {
    // end_of_stream and partial_message: the peer went away.
    if (error == http::error::end_of_stream || error == http::error::partial_message) return std::nullopt;
    return PlainResponse(400);
  }
  return std::nullopt;
}

HttpListenerRequest HttpExchange::ToRequest(http::request<http::string_body>&& request) {
  HttpListenerRequest out;
  const auto method = request.method_string();
  out.Method.assign(method.data(), method.size());
  const auto rawTarget = request.target();
  const std::string_view target(rawTarget.data(), rawTarget.size());
  const auto query = target.find('?');
  // Without a '?', find returns npos and substr takes the whole target. "/a?b=c" gives the path
  // "/a" and the query "b=c"; "/a?" gives an empty query that is present, unlike "/a".
  out.Path = std::string(target.substr(0, query));
  if (query != std::string_view::npos) out.Query = std::string(target.substr(query + 1));
  if (auto it = request.find(http::field::content_type); it != request.end()) {
    out.ContentType.assign(it->value().data(), it->value().size());
  }
  if (auto it = request.find("SOAPAction"); it != request.end()) out.SoapAction = std::string(it->value().data(), it->value().size());
  out.Body = std::move(request.body());
  return out;
}

HttpExchange::Response HttpExchange::ToResponse(HttpListenerResponse&& reply, unsigned version, bool keepAlive) {
  Response response{static_cast<http::status>(reply.StatusCode), version};
  if (!reply.ContentType.empty()) response.set(http::field::content_type, reply.ContentType);
  // set replaces a field of the same name, so a Content-Type among the reply's headers wins over
  // the one set above.
  for (auto& [name, value] : reply.Headers) response.set(name, value);
  response.body() = std::move(reply.Body);
  response.keep_alive(keepAlive && !reply.CloseConnection);
  // This derives Content-Length from the body, so it has to come after the body is in place.
  response.prepare_payload();
  return response;
}

bool HttpExchange::ExpectsContinue(const Parser& parser) {
  const auto& header = parser.get();
  const auto it = header.find(http::field::expect);
  return it != header.end() && boost::beast::iequals(it->value(), "100-continue");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
