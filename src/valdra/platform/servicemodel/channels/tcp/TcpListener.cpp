#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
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
        threadCount(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
        state(std::make_shared<TcpListenerState>(binding, std::move(acceptor), this->url.Path())) {}

  // ContextForConnection: where a new connection runs: the one place that
  // chooses it.
  net::io_context& ContextForConnection() { return *io; }
  void Accept();
  void OnAccept(error_code error, tcp::socket socket);
  void StopThreads();

  internal::HttpUrl url;
  std::size_t threadCount;
  std::shared_ptr<TcpListenerState> state;
  // Shared with the sessions, which may be held past Close.
  std::shared_ptr<net::io_context> io;
  std::unique_ptr<net::executor_work_guard<net::io_context::executor_type>> work;
  std::unique_ptr<tcp::acceptor> acceptor;  // on its strand
  std::unique_ptr<net::steady_timer> retry;
  std::vector<std::thread> threads;
  std::mutex runMutex;
  std::condition_variable runEnded;
  std::size_t ended = 0;  // threads whose run() returned
  std::atomic<std::uint16_t> port{0};
  bool opened = false;
  bool closed = false;
};

void TcpListener::Impl::Accept() {
  acceptor->async_accept(net::make_strand(ContextForConnection()),
                         [this](error_code error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void TcpListener::Impl::OnAccept(error_code error, tcp::socket socket) {
  if (state->closing || !acceptor->is_open()) return;
  if (error) {
    // Out of descriptors or memory: wait a little rather than spin.
    state->events->Report(TransportEventLevel::Warning, "Accepting a connection failed: " + error.message());
    retry->expires_after(std::chrono::milliseconds(50));
    retry->async_wait([this](error_code waitError) {
      if (!waitError && !state->closing) Accept();
    });
    return;
  }
  // The socket was made on a strand of its own (async_accept's executor).
  auto strand = *socket.get_executor().target<TcpSession::Strand>();
  auto session = std::make_shared<TcpSession>(strand, std::move(socket), TcpSession::Role::Receiver, state->binding,
                                              state->events, io);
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
  Accept();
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
  auto io = std::make_shared<net::io_context>(static_cast<int>(impl.threadCount));
  auto acceptor = std::make_unique<tcp::acceptor>(net::make_strand(*io));
  const std::string where = impl.url.ToString();
  try {
    tcp::resolver resolver(*io);
    const auto results = resolver.resolve(impl.url.Host(), std::to_string(impl.url.Port()),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
    if (results.empty()) throw CommunicationException("The host of '" + where + "' has no address.");
    const tcp::endpoint endpoint = *results.begin();
    acceptor->open(endpoint.protocol());
    acceptor->set_option(net::socket_base::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen(net::socket_base::max_listen_connections);
    impl.port = acceptor->local_endpoint().port();
  } catch (const boost::system::system_error& error) {
    throw CommunicationException("Cannot listen at '" + where + "': " + error.code().message() + ".");
  }
  impl.io = std::move(io);
  impl.work = std::make_unique<net::executor_work_guard<net::io_context::executor_type>>(impl.io->get_executor());
  impl.acceptor = std::move(acceptor);
  impl.retry = std::make_unique<net::steady_timer>(impl.acceptor->get_executor());
  net::dispatch(impl.acceptor->get_executor(), [&impl] { impl.Accept(); });
  impl.threads.reserve(impl.threadCount);
  for (std::size_t i = 0; i < impl.threadCount; ++i) {
    impl.threads.emplace_back([self = impl_] {
      self->io->run();
      {
        std::lock_guard lock(self->runMutex);
        ++self->ended;
      }
      self->runEnded.notify_all();
    });
  }
}

void TcpListener::Close() noexcept { Close(impl_->state->binding.CloseTimeout()); }

void TcpListener::Close(std::chrono::milliseconds timeout) noexcept {
  Impl& impl = *impl_;
  if (!impl.io || impl.closed) return;
  impl.closed = true;
  impl.state->closing = true;
  std::promise<void> acceptorClosed;
  net::post(impl.acceptor->get_executor(), [&impl, &acceptorClosed] {
    error_code ignored;
    impl.acceptor->close(ignored);
    impl.retry->cancel();
    acceptorClosed.set_value();
  });
  acceptorClosed.get_future().wait();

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
// second at most, then stops the context and joins them. Sessions held
// elsewhere keep the context alive; nothing queued holds one any more.
void TcpListener::Impl::StopThreads() {
  work.reset();
  {
    std::unique_lock lock(runMutex);
    if (!runEnded.wait_for(lock, std::chrono::seconds(1), [this] { return ended == threads.size(); })) io->stop();
  }
  bool allJoined = true;
  for (auto& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // closed from a receiver: that thread cannot wait for itself
      allJoined = false;
    } else {
      thread.join();
    }
  }
  threads.clear();
  if (!allJoined) return;  // the thread still in run() holds this and frees the context
  retry.reset();
  acceptor.reset();
  io.reset();
}

std::uint16_t TcpListener::Port() const noexcept { return impl_->port; }

void TcpListener::SetEventSink(std::shared_ptr<ITransportEventSink> sink) { impl_->state->events->SetSink(std::move(sink)); }

std::string TcpListener::ListenUri() const { return impl_->url.WithPort(impl_->port).ToString(); }

std::size_t TcpListener::SessionCount() const noexcept {
  std::lock_guard lock(impl_->state->mutex);
  return impl_->state->sessions.size();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
