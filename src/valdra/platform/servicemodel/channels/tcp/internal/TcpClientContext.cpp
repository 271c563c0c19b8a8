#include "valdra/platform/servicemodel/channels/tcp/internal/TcpClientContext.h"

#include <thread>

#include <boost/asio/executor_work_guard.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

boost::asio::io_context& TcpClientContext::Get() {
  // Left to the end of the process on purpose: destroying it at exit,
  // while its threads may still run a session's last handler, would not
  // be safe.
  static boost::asio::io_context* const context = [] {
    auto* io = new boost::asio::io_context(static_cast<int>(Threads));
    new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(io->get_executor());
    for (unsigned i = 0; i < Threads; ++i) std::thread([io] { io->run(); }).detach();
    return io;
  }();
  return *context;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
