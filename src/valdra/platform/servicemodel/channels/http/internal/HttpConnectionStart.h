// HttpConnectionStart: begins one of the listener's connections on an
// accepted socket, plain or over TLS. The two instantiations of
// HttpConnection are the costliest code of the library to compile, so each
// is made in a translation unit of its own (HttpPlainConnection.cpp,
// HttpTlsConnection.cpp), which a parallel build compiles at once, and the
// listener itself includes neither.
#pragma once

#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/HttpListenerState.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

void StartPlainConnection(boost::asio::ip::tcp::socket socket, const std::shared_ptr<HttpListenerState>& state);
void StartTlsConnection(boost::asio::ip::tcp::socket socket, const std::shared_ptr<HttpListenerState>& state,
                        boost::asio::ssl::context& tls);

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
