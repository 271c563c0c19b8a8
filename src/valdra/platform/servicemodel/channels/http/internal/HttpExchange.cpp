/*
 * Turns Beast's parsed requests into the listener's own request type and the listener's replies
 * back into Beast responses, and decides which requests or read errors are answered without a
 * handler. The limits go onto a parser before it reads; the header rules then run on what it
 * parsed, and a request that passes is converted by moving its body out. Everything here is a
 * static function without shared state, so a result depends on the arguments alone.
 */
#include "valdra/platform/servicemodel/channels/http/internal/HttpExchange.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/range/iterator_range.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/MediaType.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace http = boost::beast::http;

void HttpExchange::Limit(Parser& parser, const Binding& binding) {
  const std::size_t header = binding.MaxRequestHeaderSize();
  // Beast takes the header limit as 32 bits. Clamping first keeps a larger size from wrapping to a
  // small one: 4294967297 becomes 4294967295, not 1.
  parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(header, UINT32_MAX)));
  parser.body_limit(static_cast<std::uint64_t>(binding.MaxReceivedMessageSize()));
}

HttpListenerResponse HttpExchange::PlainResponse(int status) {
  HttpListenerResponse reply;
  reply.StatusCode = status;
  reply.ContentType = "text/plain; charset=utf-8";
  const auto reason = http::obsolete_reason(static_cast<http::status>(status));
  reply.Body.assign(reason.data(), reason.size());
  // After a failed read the start of the next request can't be found reliably, so the connection
  // is not reused.
  reply.CloseConnection = true;
  return reply;
}

std::optional<HttpListenerResponse> HttpExchange::ReadErrorResponse(const boost::system::error_code& error,
                                                                    bool gotSome) {
  // The two limit errors belong to the same category as the parse errors tested below, so they
  // must be matched first or they would come out as 400.
  if (error == http::error::body_limit) return PlainResponse(413);
  if (error == http::error::header_limit) return PlainResponse(431);
  if (error == boost::beast::error::timeout) {
    if (gotSome) return PlainResponse(408);
    return std::nullopt;
  }
  if (error.category() == http::make_error_code(http::error::bad_method).category()) {
    // end_of_stream and partial_message: the peer went away.
    if (error == http::error::end_of_stream || error == http::error::partial_message) return std::nullopt;
    return PlainResponse(400);
  }
  // Errors from other categories, such as a reset or a cancelled read, leave nobody to answer.
  return std::nullopt;
}

std::optional<std::string> HttpExchange::HeaderRefusal(const Parser& parser) {
  const auto& header = parser.get();
  const std::size_t hosts = header.count(http::field::host);
  if (hosts > 1) return "the request has " + std::to_string(hosts) + " Host headers";
  // version() is ten times the major number plus the minor, so 11 is HTTP/1.1; an HTTP/1.0 request
  // may omit Host.
  if (hosts == 0 && header.version() >= 11) return "the request has no Host header";
  if (header.find(http::field::transfer_encoding) == header.end()) return std::nullopt;
  if (header.version() < 11) return "an HTTP/1.0 request has a Transfer-Encoding";
  if (header.find(http::field::content_length) != header.end()) {
    return "the request has both Transfer-Encoding and Content-Length";
  }
  // Every Transfer-Encoding field together must name "chunked", once, and
  // nothing else (no other coding, no parameter).
  std::size_t codings = 0;
  // Both values run across all the fields, so codings split over several lines count as one list.
  // "chunked, ," gives one coding and passes; "gzip, chunked" gives two and clears the flag;
  // "gzip" gives one but clears it too.
  bool chunkedAlone = true;
  std::string sent;
  for (const auto& field : boost::make_iterator_range(header.equal_range(http::field::transfer_encoding))) {
    const std::string_view value(field.value().data(), field.value().size());
    if (!sent.empty()) sent += ", ";
    sent += value;
    std::string_view rest = value;
    while (true) {
      const auto comma = rest.find(',');
      std::string_view coding = rest.substr(0, comma);
      while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
      while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
      // Empty list elements are allowed and mean nothing (RFC 9110 5.6.1).
      if (!coding.empty()) {
        ++codings;
        if (!MediaType::EqualsIgnoringCase(coding, "chunked")) chunkedAlone = false;
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (codings == 1 && chunkedAlone) return std::nullopt;
  // Quoted shortened, as the peer's text goes into a log record.
  if (sent.size() > 64) sent = sent.substr(0, 64) + "...";
  // Control bytes, DEL and non-ASCII bytes become '?', so the quoted text can't break a log line.
  for (char& c : sent) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  }
  return "the Transfer-Encoding '" + sent + "' is not chunked alone";
}

std::optional<std::size_t> HttpExchange::LeadingEmptyLine(std::string_view bytes) {
  // No bytes at all also gives none: the caller must read more before it can decide.
  if (bytes.empty()) return std::nullopt;
  if (bytes.front() != '\r') return 0;
  if (bytes.size() == 1) return std::nullopt;
  return bytes[1] == '\n' ? 2 : 0;
}

HttpListenerRequest HttpExchange::ToRequest(http::request<http::string_body>&& request) {
  HttpListenerRequest out;
  ToRequest(std::move(request), out);
  return out;
}

void HttpExchange::ToRequest(http::request<http::string_body>&& request, HttpListenerRequest& out) {
  const auto method = request.method_string();
  out.Method.assign(method.data(), method.size());
  const auto rawTarget = request.target();
  std::string_view target(rawTarget.data(), rawTarget.size());
  // Absolute form: drop "scheme://authority"; the path starts after it
  // ("/" when it has none).
  bool absolute = false;
  const auto separator = target.find("://");
  if (separator != std::string_view::npos && target.front() != '/' &&
      (MediaType::EqualsIgnoringCase(target.substr(0, separator), "http") ||
       MediaType::EqualsIgnoringCase(target.substr(0, separator), "https"))) {
    absolute = true;
    target.remove_prefix(separator + 3);
    const auto pathStart = target.find_first_of("/?");
    target = pathStart == std::string_view::npos ? std::string_view() : target.substr(pathStart);
  }
  const auto query = target.find('?');
  out.Path.assign(target.substr(0, query));
  if (absolute && out.Path.empty()) out.Path = "/";
  if (query != std::string_view::npos) {
    out.Query.assign(target.substr(query + 1));
  } else {
    out.Query.clear();
  }
  if (auto it = request.find(http::field::content_type); it != request.end()) {
    out.ContentType.assign(it->value().data(), it->value().size());
  } else {
    out.ContentType.clear();
  }
  if (auto it = request.find("SOAPAction"); it != request.end()) {
    // An absent header stays distinct from an empty one. The string is created only when there is
    // none, so a reused request keeps its capacity.
    if (!out.SoapAction) out.SoapAction.emplace();
    out.SoapAction->assign(it->value().data(), it->value().size());
  } else {
    out.SoapAction.reset();
  }
  // Taken last, and by move: the request's body must not be read afterwards.
  out.Body = std::move(request.body());
}

HttpExchange::Response HttpExchange::ToResponse(HttpListenerResponse&& reply, unsigned version, bool keepAlive) {
  Response response{static_cast<http::status>(reply.StatusCode), version};
  if (!reply.ContentType.empty()) response.set(http::field::content_type, reply.ContentType);
  // set() replaces a field of the same name, so a Content-Type among these headers overrides the
  // one above, and of repeated names the last one stays.
  for (auto& [name, value] : reply.Headers) response.set(name, value);
  response.body() = std::move(reply.Body);
  response.keep_alive(keepAlive && !reply.CloseConnection);
  // Must follow the body's assignment, since it derives the Content-Length from the body's size.
  response.prepare_payload();
  return response;
}

bool HttpExchange::IsHead(const http::request<http::string_body>& request) {
  return request.method() == http::verb::head;
}

bool HttpExchange::ExpectsContinue(const Parser& parser) {
  const auto& header = parser.get();
  const auto it = header.find(http::field::expect);
  // The whole value is compared, ignoring case, so "100-Continue" matches but a longer list does
  // not.
  return it != header.end() && boost::beast::iequals(it->value(), "100-continue");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
