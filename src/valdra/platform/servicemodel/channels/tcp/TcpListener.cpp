#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"

#include <mutex>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/internal/ConnectionAcceptor.h"
#include "valdra/platform/servicemodel/channels/internal/IoContextPool.h"
#include "valdra/platform/servicemodel/channels/internal/TlsContextFactory.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpListenerState.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpServerPreamble.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpSession.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace net = boost::asio;
using boost::system::error_code;
using tcp = net::ip::tcp;
using internal::TcpListenerState;
using internal::TcpSession;

struct TcpListener::Impl {
  Impl(internal::HttpUrl url, const Binding& binding, SessionAcceptor acceptor, std::size_t threads)
      : url(std::move(url)),
        threadCount(threads != 0 ? threads : internal::IoContextPool::DefaultThreads()),
        state(std::make_shared<TcpListenerState>(binding, std::move(acceptor), this->url.Path())) {}

  void OnAccept(tcp::socket socket);
  void StopThreads();

  internal::HttpUrl url;
  std::size_t threadCount;
  std::shared_ptr<TcpListenerState> state;
  // The connections' threads, each with a context of its own; a session
  // shares its context (IoContextPool::Share), as it may be held past Close.
  std::unique_ptr<internal::IoContextPool> pool;
  // Declared after the pool, whose contexts its sockets are made on.
  std::unique_ptr<internal::ConnectionAcceptor> acceptor;
  std::atomic<std::uint16_t> port{0};
  bool opened = false;
  bool closed = false;
};

void TcpListener::Impl::OnAccept(tcp::socket socket) {
  if (state->closing) return;
  // The socket was made on a strand of its own, on the context after the
  // last connection's: all its steps run on that context's one thread.
  auto strand = *socket.get_executor().target<TcpSession::Strand>();
  auto& context = static_cast<net::io_context&>(strand.context());
  auto session = std::make_shared<TcpSession>(strand, std::move(socket), TcpSession::Role::Receiver, state->binding,
                                              state->events, pool->Share(context));
  bool tooBusy;
  {
    std::lock_guard lock(state->mutex);
    tooBusy = state->sessions.size() >= state->binding.MaxConnections();
    (tooBusy ? state->refused : state->sessions).emplace(session.get(), session);
  }
  session->SetOnFinished([weakState = std::weak_ptr<TcpListenerState>(state), key = session.get()] {
    if (auto held = weakState.lock()) {
      {
        std::lock_guard lock(held->mutex);
        held->sessions.erase(key);
        held->refused.erase(key);
      }
      held->drained.notify_all();
    }
  });
  if (tooBusy) {
    net::dispatch(strand, [session, limit = state->binding.MaxConnections()] {
      session->Fail(internal::FramingFault::ServerTooBusy, std::to_string(limit) + " connections are open (MaxConnections)",
                    nullptr);
    });
  } else {
    net::dispatch(strand, [session, state = state] { internal::TcpServerPreamble::Start(session, state); });
  }
}

TcpListener::TcpListener(const std::string& address, const Binding& binding, SessionAcceptor acceptor,
                         std::size_t threadCount) {
  if (!acceptor) throw ArgumentException("The session acceptor is empty.", "acceptor");
  internal::HttpUrl url = internal::HttpUrl::Parse(address);
  if (!url.IsNetTcp() || binding.Scheme() != "net.tcp") {
    throw ArgumentException("The address '" + address + "' is not a net.tcp address of a net.tcp binding (" +
                                binding.Name() + " uses " + std::string(binding.Scheme()) + ").",
                            "address");
  }
  impl_ = std::make_shared<Impl>(std::move(url), binding, std::move(acceptor), threadCount);
}

TcpListener::~TcpListener() { Close(); }

void TcpListener::Open() {
  Impl& impl = *impl_;
  if (impl.opened) throw InvalidOperationException("The listener has been opened before.");
  impl.opened = true;
  const auto& security = impl.state->binding.Security();
  if (security.Mode == BasicHttpSecurityMode::Transport) {
    impl.state->tls = internal::TlsContextFactory::CreateServer(security.CertificateChainFile, security.PrivateKeyFile,
                                                                security.ClientCertificateAuthorityFile);
  }
  auto pool = std::make_unique<internal::IoContextPool>(impl.threadCount);
  auto acceptor = std::make_unique<internal::ConnectionAcceptor>(
      *pool, *impl.state->events, internal::ConnectionAcceptor::Executors::Strand,
      [&impl](tcp::socket socket) { impl.OnAccept(std::move(socket)); });
  impl.port = acceptor->Listen(impl.url);
  impl.pool = std::move(pool);
  impl.acceptor = std::move(acceptor);
  impl.pool->Start();
  impl.acceptor->Start();
}

void TcpListener::Close() noexcept { Close(impl_->state->binding.CloseTimeout()); }

void TcpListener::Close(std::chrono::milliseconds timeout) noexcept {
  Impl& impl = *impl_;
  if (!impl.pool || impl.closed) return;
  impl.closed = true;
  impl.state->closing = true;
  impl.acceptor->Close();

  const auto open = [&impl] {
    std::vector<std::shared_ptr<TcpSession>> sessions;
    std::lock_guard lock(impl.state->mutex);
    for (auto& [key, weak] : impl.state->sessions) {
      if (auto held = weak.lock()) sessions.push_back(std::move(held));
    }
    return sessions;
  };
  {
    // Refused connections need not deliver their fault any more.
    std::vector<std::shared_ptr<TcpSession>> refused;
    {
      std::lock_guard lock(impl.state->mutex);
      for (auto& [key, weak] : impl.state->refused) {
        if (auto held = weak.lock()) refused.push_back(std::move(held));
      }
    }
    for (auto& session : refused) session->Abort();
  }
  // Each session ends with an End record (Close on a session's strand
  // does not wait); then the peers have `timeout` to answer theirs.
  for (auto& session : open()) session->CloseAsync();
  bool drained;
  {
    std::unique_lock lock(impl.state->mutex);
    drained = impl.state->drained.wait_for(lock, timeout, [&impl] { return impl.state->sessions.empty(); });
  }
  if (!drained) {
    const auto left = open();
    impl.state->events->Report(TransportEventLevel::Warning,
                               "Close of '" + ListenUri() + "' gave up after " + std::to_string(timeout.count()) +
                                   " ms: " + std::to_string(left.size()) + " session(s) aborted");
    for (auto& session : left) session->Abort();
    std::unique_lock lock(impl.state->mutex);
    impl.state->drained.wait_for(lock, std::chrono::seconds(1), [&impl] { return impl.state->sessions.empty(); });
  }
  impl.StopThreads();
}

// StopThreads: lets the threads run what is left (the closed sessions'
// last handlers, which release them) and return on their own, for a
// second at most, then stops the contexts and joins the threads. Sessions
// held elsewhere keep their context alive; nothing queued holds one any
// more. Closed from a receiver, that thread cannot wait for itself: it is
// detached, and keeps the contexts alive until it returns.
void TcpListener::Impl::StopThreads() {
  acceptor->Stop();
  pool->Finish();
  const std::size_t inReceiver = pool->OnPoolThread() ? 1 : 0;
  pool->AwaitReturns(inReceiver, std::chrono::seconds(1));
  pool->Stop();
  pool->JoinOrDetach(inReceiver, std::chrono::seconds(1));
  acceptor.reset();
  pool.reset();
}

std::uint16_t TcpListener::Port() const noexcept { return impl_->port; }

void TcpListener::SetEventSink(std::shared_ptr<ITransportEventSink> sink) { impl_->state->events->SetSink(std::move(sink)); }

std::string TcpListener::ListenUri() const { return impl_->url.WithPort(impl_->port).ToString(); }

std::size_t TcpListener::SessionCount() const noexcept {
  std::lock_guard lock(impl_->state->mutex);
  return impl_->state->sessions.size();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
