// HttpExchange: the steps of one HTTP exchange that do not depend on the
// socket, shared by the listener's connections and the fuzz target: the
// request parser with the binding's limits, the reply to a read error, and
// the conversions between Beast's messages and the listener's.
#pragma once

#include <optional>
#include <string>

#include <boost/beast/http.hpp>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/HttpListenerRequest.h"
#include "valdra/platform/servicemodel/channels/HttpListenerResponse.h"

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
  // PlainResponse: a text/plain reply of `status` with its reason phrase as
  // body, closing the connection.
  static HttpListenerResponse PlainResponse(int status);

  // ToRequest: the listener's request made from Beast's.
  static HttpListenerRequest ToRequest(boost::beast::http::request<boost::beast::http::string_body>&& request);
  // ToResponse: Beast's response to a request of HTTP `version`, kept alive
  // when `keepAlive` and the reply does not ask to close.
  static Response ToResponse(HttpListenerResponse&& reply, unsigned version, bool keepAlive);
  // ExpectsContinue: the request header asks for "100-continue".
  static bool ExpectsContinue(const Parser& parser);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
