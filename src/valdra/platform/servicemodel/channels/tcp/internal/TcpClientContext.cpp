#include "valdra/platform/servicemodel/channels/tcp/internal/TcpClientContext.h"

#include <thread>

#include <boost/asio/executor_work_guard.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

struct Running {
  boost::asio::io_context context{static_cast<int>(TcpClientContext::Threads)};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{context.get_executor()};
};

}  // namespace

boost::asio::io_context& TcpClientContext::Get() {
  // Left to the end of the process on purpose: destroying it at exit,
  // while its threads may still run a session's last handler, would not
  // be safe.
  static Running* const running = [] {
    auto* started = new Running;
    for (unsigned i = 0; i < Threads; ++i) std::thread([started] { started->context.run(); }).detach();
    return started;
  }();
  return running->context;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
