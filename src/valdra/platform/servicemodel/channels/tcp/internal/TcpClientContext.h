// TcpClientContext: the threads that run the client side's net.tcp
// sessions (TcpSessionConnector): two for the process, each running an
// io_context of its own, started on first use and never stopped, so that a
// session may outlive whatever made it and end on its own thread without
// joining one. Each new session goes to the next context in turn and stays
// there: its reads and writes never change thread (on one context shared
// by both threads, each step of a call could wake the other thread; see
// IoContextPool).
#pragma once

#include <boost/asio/io_context.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TcpClientContext {
 public:
  TcpClientContext() = delete;

  static constexpr unsigned Threads = 2;

  // Get: the context for a new session, round robin; its thread running.
  static boost::asio::io_context& Get();
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
