#include "valdra/platform/servicemodel/channels/tcp/internal/TcpClientContext.h"

#include <array>
#include <atomic>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

struct Running {
  struct Context {
    // One thread runs it: the hint lets Asio drop the locking that several
    // threads on one context would need.
    boost::asio::io_context context{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{context.get_executor()};
  };
  std::array<Context, TcpClientContext::Threads> contexts;
  std::atomic<unsigned> next{0};
};

}  // namespace

boost::asio::io_context& TcpClientContext::Get() {
  // Left to the end of the process on purpose: destroying it at exit,
  // while its threads may still run a session's last handler, would not
  // be safe.
  static Running* const running = [] {
    auto* started = new Running;
    for (auto& each : started->contexts) std::thread([&each] { each.context.run(); }).detach();
    return started;
  }();
  return running->contexts[running->next.fetch_add(1, std::memory_order_relaxed) % Threads].context;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
