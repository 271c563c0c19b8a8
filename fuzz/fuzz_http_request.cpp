// Drives the request path of an HTTP endpoint from raw bytes to the reply:
// Beast's parser with the binding's limits (as the listener sets it up),
// the listener's answers to read errors and its request rules, the SOAP
// handler and the host's message dispatch of a real service, and the
// reply's serialisation.
//
// The first byte picks the binding (even: BasicHttpBinding, odd: the SOAP
// 1.2 binding); the rest is what a client sent on one connection, possibly
// several pipelined requests. Every request must be answered with one of
// the documented statuses, or the connection refused with one; anything
// else (an escaping exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include "tests/platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpExchange.h"
#include "valdra/platform/servicemodel/channels/http/internal/SoapHttpHandler.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
namespace channels_internal = Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal;
using channels_internal::HttpExchange;
namespace http = boost::beast::http;

struct Endpoint {
  explicit Endpoint(const Binding& binding) : binding(binding), host(Type::Of<HttpShop::ShopService>()) {
    endpoint = &host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), "urn:fuzz", binding.MessageVersion());
    host.Open();
    handler = std::make_unique<channels_internal::SoapHttpHandler>(
        binding, "/shop", [this](Message request, const HttpListenerRequest&) {
          return host.DispatchMessage(*endpoint, request);
        });
  }
  const Binding& binding;
  ServiceHost host;
  const ServiceEndpoint* endpoint = nullptr;
  std::unique_ptr<channels_internal::SoapHttpHandler> handler;
};

// Small limits, so that the fuzzer reaches them.
const Binding& Limited(Binding& binding) {
  binding.SetMaxReceivedMessageSize(4096);
  binding.SetMaxRequestHeaderSize(1024);
  return binding;
}

bool Documented(int status) {
  switch (status) {
    case 200: case 400: case 404: case 405: case 408: case 413: case 415: case 431: case 500: return true;
    default: return false;
  }
}

void Expect(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static BasicHttpBinding basic;
  static Soap12HttpBinding soap12;
  static Endpoint basicEndpoint(Limited(basic));
  static Endpoint soap12Endpoint(Limited(soap12));
  if (size == 0) return 0;
  Endpoint& endpoint = (data[0] & 1) != 0 ? soap12Endpoint : basicEndpoint;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  for (int request = 0; request < 8 && !rest.empty(); ++request) {
    if (const auto skip = HttpExchange::LeadingEmptyLine(rest)) rest.remove_prefix(*skip);
    HttpExchange::Parser parser;
    HttpExchange::Limit(parser, endpoint.binding);
    parser.eager(true);
    boost::beast::error_code error;
    while (!parser.is_done()) {
      const std::size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
      rest.remove_prefix(used);
      if (error == http::error::need_more) {
        // What is left cannot complete the message: the peer's data ends.
        if (rest.empty() || used == 0) {
          parser.put_eof(error);
          break;
        }
        error = {};
        continue;
      }
      if (error) break;
      if (used == 0 && !parser.is_done()) {
        parser.put_eof(error);
        break;
      }
    }
    if (error) {
      const auto refusal = HttpExchange::ReadErrorResponse(error, parser.got_some());
      if (refusal) {
        Expect(Documented(refusal->StatusCode));
        auto response = HttpExchange::ToResponse(HttpListenerResponse(*refusal), 11, false);
        Expect(!response.keep_alive());
      }
      return 0;  // the connection closes
    }
    // The listener checks this on the header, before the body; the outcome
    // is the same: 400, and the connection closes.
    if (HttpExchange::HeaderRefusal(parser)) return 0;
    auto beastRequest = parser.release();
    const bool keepAlive = beastRequest.keep_alive();
    HttpListenerResponse reply = (*endpoint.handler)(HttpExchange::ToRequest(std::move(beastRequest)));
    Expect(Documented(reply.StatusCode));
    auto response = HttpExchange::ToResponse(std::move(reply), 11, keepAlive);
    http::response_serializer<http::string_body> serializer(response);
    (void)serializer;
    if (!response.keep_alive()) return 0;
  }
  return 0;
}
