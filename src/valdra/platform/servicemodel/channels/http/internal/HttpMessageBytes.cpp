#include "valdra/platform/servicemodel/channels/http/internal/HttpMessageBytes.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/system/system_error.hpp>
#include <type_traits>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace http = boost::beast::http;

namespace {

template <bool isRequest, class Body>
std::string Serialize(const http::message<isRequest, Body>& message, bool headerOnly) {
  http::serializer<isRequest, Body> serializer(message);
  serializer.split(headerOnly);
  std::string bytes;
  // Room for a usual header and the body at once, rather than growing
  // step by step as the serializer hands out its buffers.
  constexpr std::size_t HeaderRoom = 512;
  if constexpr (std::is_same_v<Body, http::string_body>) {
    bytes.reserve(HeaderRoom + (headerOnly ? 0 : message.body().size()));
  } else {
    bytes.reserve(HeaderRoom);
  }
  boost::system::error_code error;
  const auto done = [&] { return headerOnly ? serializer.is_header_done() : serializer.is_done(); };
  while (!done()) {
    serializer.next(error, [&](boost::system::error_code&, const auto& buffers) {
      std::size_t taken = 0;
      for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
        bytes.append(static_cast<const char*>(buffer.data()), buffer.size());
        taken += buffer.size();
      }
      serializer.consume(taken);
    });
    // A body held in memory has nothing to fail on; a failure would be a
    // defect, not a peer's doing.
    if (error) throw boost::system::system_error(error);
  }
  return bytes;
}

}  // namespace

std::string HttpMessageBytes::Of(const http::request<http::string_body>& request) { return Serialize(request, false); }

std::string HttpMessageBytes::Of(const http::response<http::string_body>& response, bool headerOnly) {
  return Serialize(response, headerOnly);
}

std::string HttpMessageBytes::Of(const http::response<http::empty_body>& response) {
  return Serialize(response, false);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
