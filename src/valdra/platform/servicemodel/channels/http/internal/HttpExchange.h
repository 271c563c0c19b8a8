// HttpExchange: the steps of one HTTP exchange that do not depend on the
// socket, shared by the listener's connections and the fuzz target: the
// request parser with the binding's limits, the reply to a read error, the
// request rules checked on a parsed header, and the conversions between
// Beast's messages and the listener's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListenerRequest.h"
#include "valdra/platform/servicemodel/channels/http/HttpListenerResponse.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpExchange {
 public:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  // Limit: the parser's limits from the binding (header and body sizes).
  static void Limit(Parser& parser, const Binding& binding);

  // ReadErrorResponse: what the listener answers for a failed read before it
  // closes the connection: 400, 408 (`timedOut` after some bytes), 413, 431;
  // none when there is nobody to answer (the peer closed or reset, a
  // timeout before any byte, the listener closing).
  static std::optional<HttpListenerResponse> ReadErrorResponse(const boost::system::error_code& error,
                                                               bool gotSome);
  // HeaderRefusal: why a request header Beast accepted must still be
  // refused with 400 before any body is read (RFC 9112), or none:
  //   - a Transfer-Encoding other than a single "chunked" (Beast frames
  //     "identity", "gzip" or "chunked, chunked" as having no body, so the
  //     body would be read as the next request), one together with a
  //     Content-Length (Beast takes the length), or one in HTTP/1.0;
  //   - an HTTP/1.1 request without Host, or any request with two.
  // Beast itself refuses a Transfer-Encoding after a Content-Length, a
  // Content-Length after "chunked", and "chunked" in two fields (a read
  // error: 400).
  static std::optional<std::string> HeaderRefusal(const Parser& parser);
  // LeadingEmptyLine: the length of the one empty line (CRLF) that may come
  // before a request line and is skipped (RFC 9112 2.2): 2 when `bytes`
  // begin with it, 0 when they cannot, none when they are a lone CR and the
  // next byte decides.
  static std::optional<std::size_t> LeadingEmptyLine(std::string_view bytes);

  // PlainResponse: a text/plain reply of `status` with its reason phrase as
  // body, closing the connection.
  static HttpListenerResponse PlainResponse(int status);

  // ToRequest: the listener's request made from Beast's. An absolute-form
  // target ("http://host:port/shop?wsdl", as sent to a proxy) gives the
  // path and query of its origin form ("/shop", "wsdl").
  static HttpListenerRequest ToRequest(boost::beast::http::request<boost::beast::http::string_body>&& request);
  // ToRequest: the same into `out`, whose strings keep their capacity (a
  // connection reuses one for each of its requests); RemoteAddress and
  // ClientCertificateSubject are left as they are.
  static void ToRequest(boost::beast::http::request<boost::beast::http::string_body>&& request,
                        HttpListenerRequest& out);
  // ToResponse: Beast's response to a request of HTTP `version`, kept alive
  // when `keepAlive` and the reply does not ask to close. The reply to a
  // HEAD keeps its Content-Length; its writer sends the header alone
  // (IsHead).
  static Response ToResponse(HttpListenerResponse&& reply, unsigned version, bool keepAlive);
  // IsHead: the request is a HEAD, whose reply carries no body.
  static bool IsHead(const boost::beast::http::request<boost::beast::http::string_body>& request);
  // ExpectsContinue: the request header asks for "100-continue".
  static bool ExpectsContinue(const Parser& parser);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
