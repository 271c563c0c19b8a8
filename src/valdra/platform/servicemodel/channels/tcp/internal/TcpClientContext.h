// TcpClientContext: the threads that run the client side's net.tcp
// sessions (TcpSessionConnector): one io_context for the process, started
// on first use with two threads, and never stopped, so that a session may
// outlive whatever made it and end on its own thread without joining one.
#pragma once

#include <boost/asio/io_context.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TcpClientContext {
 public:
  TcpClientContext() = delete;

  static constexpr unsigned Threads = 2;

  // Get: the context, its threads running.
  static boost::asio::io_context& Get();
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
