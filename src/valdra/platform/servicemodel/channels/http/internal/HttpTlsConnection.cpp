// The listener's HTTPS connections (see HttpConnectionStart.h).
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnection.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionStart.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// Builds the same HttpConnection template over an ssl_stream layered on the tcp_stream, which
// takes `tls` besides the socket and state. The shared_ptr made here ends with the statement, so
// it alone does not keep the connection alive.
void StartTlsConnection(boost::asio::ip::tcp::socket socket, const std::shared_ptr<HttpListenerState>& state,
                        boost::asio::ssl::context& tls) {
  std::make_shared<HttpConnection<boost::beast::ssl_stream<boost::beast::tcp_stream>>>(std::move(socket), state, tls)
      ->Start();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
