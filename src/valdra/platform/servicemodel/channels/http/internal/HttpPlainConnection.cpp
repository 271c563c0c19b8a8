// The listener's plain HTTP connections (see HttpConnectionStart.h).
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnection.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionStart.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// Wraps the socket in an HttpConnection over a bare tcp_stream and starts it; no reference is kept
// here, so the object outlives the call only if something else holds one.
void StartPlainConnection(boost::asio::ip::tcp::socket socket, const std::shared_ptr<HttpListenerState>& state) {
  std::make_shared<HttpConnection<boost::beast::tcp_stream>>(std::move(socket), state)->Start();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
