#include "valdra/platform/servicemodel/channels/internal/ConnectionAcceptor.h"

#include <cerrno>
#include <future>
#include <string>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace net = boost::asio;
using boost::system::error_code;
using tcp = net::ip::tcp;

ConnectionAcceptor::ConnectionAcceptor(IoContextPool& connections, const TransportEvents& events,
                                       Executors executors, Handler accepted, Handler refuse)
    : connections_(connections),
      events_(events),
      executors_(executors),
      acceptor_(thread_.At(0)),
      retry_(thread_.At(0)),
      accepted_(std::move(accepted)),
      refuse_(std::move(refuse)) {
  if (refuse_) reserve_ = std::make_unique<DescriptorReserve>();
}

ConnectionAcceptor::~ConnectionAcceptor() {
  Close();
  Stop();
}

std::uint16_t ConnectionAcceptor::Listen(const HttpUrl& url) {
  const std::string where = url.ToString();
  try {
    tcp::resolver resolver(thread_.At(0));
    const auto results =
        resolver.resolve(url.Host(), std::to_string(url.Port()), tcp::resolver::passive | tcp::resolver::numeric_service);
    if (results.empty()) throw CommunicationException("The host of '" + where + "' has no address.");
    const tcp::endpoint endpoint = *results.begin();
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
    acceptor_.non_blocking(true);  // for RefuseWithReserve's accept
    return acceptor_.local_endpoint().port();
  } catch (const boost::system::system_error& error) {
    throw CommunicationException("Cannot listen at '" + where + "': " + error.code().message() + ".");
  }
}

void ConnectionAcceptor::Start() {
  started_ = true;
  net::post(thread_.At(0), [this] { Accept(); });
  thread_.Start();
}

net::any_io_executor ConnectionAcceptor::NextExecutor() {
  auto& context = connections_.Next();
  if (executors_ == Executors::Strand) return net::make_strand(context);
  return context.get_executor();
}

void ConnectionAcceptor::Accept() {
  acceptor_.async_accept(NextExecutor(),
                         [this](error_code error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void ConnectionAcceptor::OnAccept(error_code error, tcp::socket socket) {
  if (closed_ || !acceptor_.is_open()) return;
  if (error) {
    // Compared by value: no descriptor is free for anything more here.
    const bool outOfDescriptors = error.category() == boost::system::system_category() &&
                                  (error.value() == EMFILE || error.value() == ENFILE);
    if (outOfDescriptors && RefuseWithReserve()) return Accept();
    // Out of descriptors (no reserve left) or memory: wait a little rather
    // than spin.
    events_.Report(TransportEventLevel::Warning, "Accepting a connection failed: " + error.message());
    retry_.expires_after(std::chrono::milliseconds(50));
    retry_.async_wait([this](error_code waitError) {
      if (waitError || closed_) return;
      HoldReserve();
      Accept();
    });
    return;
  }
  accepted_(std::move(socket));
  Accept();
}

// RefuseWithReserve: out of descriptors, gives up the reserve one to accept
// the connection that waits and refuse it; false when no reserve was held.
bool ConnectionAcceptor::RefuseWithReserve() {
  if (!reserve_ || !reserve_->Release()) return false;
  tcp::socket waiting(NextExecutor());
  error_code error;
  acceptor_.accept(waiting, error);  // the acceptor does not block
  if (error) {
    reserve_->Hold();
    return false;
  }
  refuse_(std::move(waiting));
  reserve_->Hold();  // when `refuse` closed the socket already
  return true;
}

void ConnectionAcceptor::HoldReserve() noexcept {
  if (reserve_ && !closed_) reserve_->Hold();
}

void ConnectionAcceptor::Close() noexcept {
  if (closeCalled_) return;
  closeCalled_ = true;
  if (!started_) {
    error_code ignored;
    acceptor_.close(ignored);
    return;
  }
  // The acceptor's handlers run on its thread: it is closed there.
  std::promise<void> closed;
  try {
    net::post(thread_.At(0), [this, &closed] {
      if (!closed_) {
        closed_ = true;
        error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
        if (reserve_) reserve_->Release();
      }
      closed.set_value();
    });
    closed.get_future().wait();
  } catch (...) {
  }
}

void ConnectionAcceptor::Stop() noexcept {
  closeCalled_ = true;  // nothing would run a later Close's step
  thread_.Stop();
  thread_.Join();  // runs no handler of the user's
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
