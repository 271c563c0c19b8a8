// HttpMessageBytes: an HTTP message serialized whole into bytes, by Beast's
// own serializer. The transports write these bytes with one asio write
// instead of Beast's composed write: that operation is made for every
// buffer sequence its serializer yields, over every kind of stream, and
// made the writes over TLS the longest code of the library to compile;
// a write of one buffer is small. The messages are SOAP envelopes, WSDL
// documents and error pages held in memory already, so one more copy of
// them costs little against the socket.
#pragma once

#include <string>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpMessageBytes {
 public:
  HttpMessageBytes() = delete;

  // Of: the message as the wire carries it; for `headerOnly` its header
  // alone (the reply to a HEAD, with the Content-Length of its body).
  static std::string Of(const boost::beast::http::request<boost::beast::http::string_body>& request);
  static std::string Of(const boost::beast::http::response<boost::beast::http::string_body>& response,
                        bool headerOnly = false);
  static std::string Of(const boost::beast::http::response<boost::beast::http::empty_body>& response);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
