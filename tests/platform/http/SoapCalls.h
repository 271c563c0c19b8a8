// SoapCalls: SOAP requests as a .NET client sends them, and a kept-alive
// HTTP client (Beast, synchronous) to send them with, for the tests and
// benchmarks of services over HTTP.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace HttpTests {

// GetAction: the SOAP action of IShopService.Get.
inline constexpr const char* GetAction = "http://tempuri.org/IShopService/Get";

// GetRequestBody: the envelope of IShopService.Get(id) (namespace tempuri)
// in SOAP 1.1, or in SOAP 1.2 with the addressing headers sent to `to`.
inline std::string GetRequestBody(int id, bool soap12, std::string_view contract = "IShopService",
                                  std::string_view to = "http://127.0.0.1/shop") {
  const std::string body = "<s:Body><Get xmlns=\"http://tempuri.org/\"><id>" + std::to_string(id) + "</id></Get></s:Body>";
  if (!soap12) return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">" + body + "</s:Envelope>";
  return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:a=\"http://www.w3.org/2005/08/addressing\">"
         "<s:Header><a:Action s:mustUnderstand=\"1\">http://tempuri.org/" +
         std::string(contract) +
         "/Get</a:Action><a:MessageID>urn:uuid:7c9d5b4e-0000-4000-8000-000000000001</a:MessageID>"
         "<a:ReplyTo><a:Address>http://www.w3.org/2005/08/addressing/anonymous</a:Address></a:ReplyTo>"
         "<a:To s:mustUnderstand=\"1\">" +
         std::string(to) + "</a:To></s:Header>" + body + "</s:Envelope>";
}

// SoapRequest: a POST of `body` to `path` as SOAP 1.1 (SOAPAction
// `action`) or SOAP 1.2 (action in the content type).
inline boost::beast::http::request<boost::beast::http::string_body> SoapRequest(std::string_view path, std::string body,
                                                                                bool soap12, std::string_view action) {
  namespace http = boost::beast::http;
  http::request<http::string_body> request{http::verb::post, std::string(path), 11};
  request.set(http::field::host, "127.0.0.1");
  if (soap12) {
    request.set(http::field::content_type, "application/soap+xml; charset=utf-8; action=\"" + std::string(action) + "\"");
  } else {
    request.set(http::field::content_type, "text/xml; charset=utf-8");
    request.set("SOAPAction", "\"" + std::string(action) + "\"");
  }
  request.body() = std::move(body);
  request.prepare_payload();
  return request;
}

// KeepAliveClient: one kept-alive connection to 127.0.0.1:port.
class KeepAliveClient {
 public:
  explicit KeepAliveClient(std::uint16_t port) : stream_(io_) {
    stream_.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    // A reply that never comes fails the read instead of hanging the test.
    stream_.socket().set_option(boost::asio::ip::tcp::no_delay(true));
    timeval limit{30, 0};
    setsockopt(stream_.socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  // Call: POSTs `body` to `path`, as SOAP 1.1 (SOAPAction `action`) or
  // SOAP 1.2 (action in the content type); the response.
  boost::beast::http::response<boost::beast::http::string_body> Call(std::string_view path, std::string body,
                                                                     bool soap12, std::string_view action) {
    namespace http = boost::beast::http;
    auto request = SoapRequest(path, std::move(body), soap12, action);
    http::write(stream_, request);
    http::response<http::string_body> response;
    http::read(stream_, buffer_, response);
    return response;
  }

  // Send: a request as it is, and its response.
  boost::beast::http::response<boost::beast::http::string_body> Send(
      boost::beast::http::request<boost::beast::http::string_body>& request) {
    namespace http = boost::beast::http;
    http::write(stream_, request);
    http::response<http::string_body> response;
    http::read(stream_, buffer_, response);
    return response;
  }

 private:
  boost::asio::io_context io_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace HttpTests
