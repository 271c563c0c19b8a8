#include "valdra/platform/servicemodel/channels/http/HttpListener.h"

#include <mutex>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/write.hpp>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/internal/ConnectionAcceptor.h"
#include "valdra/platform/servicemodel/channels/internal/DescriptorReserve.h"
#include "valdra/platform/servicemodel/channels/internal/IoContextPool.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionStart.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpExchange.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/internal/TlsContextFactory.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using internal::HttpListenerState;

// A thread that Close leaves inside a handler past its timeout touches only
// its connection, the state the connection shares and the pool's contexts,
// which the pool keeps alive for it.
struct HttpListener::Impl {
  Impl(internal::HttpUrl url, const Binding& binding, RequestHandler handler, std::size_t threads)
      : url(std::move(url)),
        threadCount(threads != 0 ? threads : internal::IoContextPool::DefaultThreads()),
        state(std::make_shared<HttpListenerState>(binding, std::move(handler))),
        maxConnections(binding.MaxConnections()) {}

  void OnAccept(tcp::socket socket);
  void Reject(tcp::socket socket, const std::string& why);
  std::size_t CloseConnections(std::chrono::milliseconds timeout);
  void StopThreads(std::size_t inHandlers);

  internal::HttpUrl url;
  std::size_t threadCount;
  std::shared_ptr<HttpListenerState> state;
  std::shared_ptr<net::ssl::context> tls;
  // MaxConnections, lowered at Open to fit the descriptor limit.
  std::size_t maxConnections;
  // Declared after the state that connections unregister from, so that the
  // connections still held by pending handlers go first.
  std::unique_ptr<internal::IoContextPool> pool;
  // On a thread of its own, which no handler can hold up: a connection is
  // accepted, and Close closes the acceptor, while every connection thread
  // is blocked in a handler. Declared after the pool, whose contexts its
  // sockets are made on.
  std::unique_ptr<internal::ConnectionAcceptor> acceptor;
  std::atomic<std::uint16_t> port{0};
  bool opened = false;
  bool closed = false;
};

void HttpListener::Impl::OnAccept(tcp::socket socket) {
  if (state->closing) return;
  // Replies go out at once rather than waiting for the peer's ACK of the
  // previous segment (Nagle): a request-reply protocol wants no delay.
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::size_t open;
  {
    std::lock_guard lock(state->mutex);
    open = state->connections.size();
  }
  if (open >= maxConnections) {
    Reject(std::move(socket), std::to_string(maxConnections) + " connections are open");
  } else if (tls) {
    internal::StartTlsConnection(std::move(socket), state, *tls);
  } else {
    internal::StartPlainConnection(std::move(socket), state);
  }
}

void HttpListener::Impl::Reject(tcp::socket socket, const std::string& why) {
  beast::error_code ignored;
  const auto peer = socket.remote_endpoint(ignored);
  state->events.Report(TransportEventLevel::Warning, "Connection from " + peer.address().to_string(ignored) + ":" +
                                                       std::to_string(peer.port()) + " refused: " + why);
  if (tls) return;  // a plain reply means nothing to a TLS client
  auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
  auto reply = std::make_shared<internal::HttpExchange::Response>(
      internal::HttpExchange::ToResponse(internal::HttpExchange::PlainResponse(503), 11, false));
  stream->expires_after(std::chrono::seconds(2));
  beast::http::async_write(*stream, *reply, [this, stream, reply](beast::error_code, std::size_t) {
    // Closed on the acceptor's thread, and the descriptor just freed taken
    // back as the reserve in the same step: closed here, a connection
    // waiting to be accepted could take it first and leave no reserve for
    // the next caller.
    net::post(acceptor->Executor(), [this, stream] {
      beast::error_code ignore;
      stream->socket().shutdown(tcp::socket::shutdown_both, ignore);
      stream->socket().close(ignore);
      if (!state->closing) acceptor->HoldReserve();
    });
  });
}

HttpListener::HttpListener(const std::string& address, const Binding& binding, RequestHandler handler,
                           std::size_t threadCount) {
  if (!handler) throw ArgumentException("The request handler is empty.", "handler");
  internal::HttpUrl url = internal::HttpUrl::Parse(address);
  if (url.Scheme() != binding.Scheme() || url.IsNetTcp()) {
    throw ArgumentException("The address '" + address + "' does not use the scheme " +
                                std::string(binding.Scheme()) + " of the binding " + binding.Name() + ".",
                            "address");
  }
  impl_ = std::make_shared<Impl>(std::move(url), binding, std::move(handler), threadCount);
}

HttpListener::~HttpListener() { Close(); }

void HttpListener::Open() {
  Impl& impl = *impl_;
  if (impl.opened) throw InvalidOperationException("The listener has been opened before.");
  impl.opened = true;
  const auto& security = impl.state->binding.Security();
  if (impl.url.IsHttps()) {
    impl.tls = internal::TlsContextFactory::CreateServer(security.CertificateChainFile, security.PrivateKeyFile,
                                                         security.ClientCertificateAuthorityFile);
  }
  auto pool = std::make_unique<internal::IoContextPool>(impl.threadCount);
  auto acceptor = std::make_unique<internal::ConnectionAcceptor>(
      *pool, impl.state->events, internal::ConnectionAcceptor::Executors::Context,
      [&impl](tcp::socket socket) { impl.OnAccept(std::move(socket)); },
      [&impl](tcp::socket socket) { impl.Reject(std::move(socket), "the process has no descriptor free"); });
  impl.port = acceptor->Listen(impl.url);
  impl.pool = std::move(pool);
  impl.acceptor = std::move(acceptor);
  const auto fit = internal::DescriptorReserve::FitConnectionLimit(impl.maxConnections);
  if (fit.connections < impl.maxConnections) {
    impl.maxConnections = fit.connections;
    impl.state->events.Report(
        TransportEventLevel::Warning,
        "Listening at '" + impl.url.WithPort(impl.port).ToString() + "' with at most " +
            std::to_string(fit.connections) + " connections rather than MaxConnections " +
            std::to_string(impl.state->binding.MaxConnections()) + ": the process may open " +
            std::to_string(fit.softLimit) + " descriptors (RLIMIT_NOFILE), " + std::to_string(fit.open) +
            " are open and " + std::to_string(internal::DescriptorReserve::KeptForProcess) +
            " are kept for the rest of the process");
  }
  impl.pool->Start();
  impl.acceptor->Start();
}

void HttpListener::Close() noexcept { Close(impl_->state->binding.CloseTimeout()); }

void HttpListener::Close(std::chrono::milliseconds timeout) noexcept {
  Impl& impl = *impl_;
  if (!impl.pool || impl.closed) return;
  impl.closed = true;
  impl.state->closing = true;
  impl.acceptor->Close();
  impl.StopThreads(impl.CloseConnections(timeout));
}

// CloseConnections: closes idle connections at once, lets the others finish
// for up to `timeout`, then closes what is left; a call still in its handler
// is abandoned to its thread, and logged. Returns how many were abandoned.
std::size_t HttpListener::Impl::CloseConnections(std::chrono::milliseconds timeout) {
  const auto alive = [this] {
    std::vector<std::shared_ptr<internal::HttpConnectionBase>> open;
    std::lock_guard lock(state->mutex);
    for (auto* connection : state->connections) {
      if (auto held = connection->weak_from_this().lock()) open.push_back(std::move(held));
    }
    return open;
  };
  for (auto& connection : alive()) connection->StopIfIdle();
  {
    std::unique_lock lock(state->mutex);
    if (state->drained.wait_for(lock, timeout, [this] { return state->connections.empty(); })) return 0;
  }
  std::vector<std::string> abandoned;
  std::size_t others = 0;
  for (auto& connection : alive()) {
    if (auto call = connection->Abort()) {
      abandoned.push_back(std::move(*call));
    } else {
      ++others;
    }
  }
  {
    // The others close on their strands within a moment; bounded all the same.
    std::unique_lock lock(state->mutex);
    state->drained.wait_for(lock, std::chrono::seconds(1),
                            [&] { return state->connections.size() <= abandoned.size(); });
  }
  std::string record = "Close of '" + url.WithPort(port).ToString() + "' gave up after " +
                       std::to_string(timeout.count()) + " ms: " + std::to_string(others) +
                       " connection(s) closed unfinished";
  if (!abandoned.empty()) {
    record += "; " + std::to_string(abandoned.size()) + " call(s) abandoned to their threads, which finish them " +
              "unattended:";
    for (const auto& call : abandoned) record += " [" + call + "]";
  }
  state->events.Report(TransportEventLevel::Warning, record);
  return abandoned.size();
}

// StopThreads: stops the pool and joins its threads, except those still
// inside a handler (`inHandlers` of them are known to be): they are
// detached, and the pool's contexts stay alive until they return.
void HttpListener::Impl::StopThreads(std::size_t inHandlers) {
  acceptor->Stop();
  pool->Stop();
  // The others return from run() at once; bounded all the same.
  if (pool->JoinOrDetach(inHandlers, std::chrono::seconds(1)) != 0) {
    // The connections left on a held thread's context are cut off now
    // rather than when its handler returns.
    std::vector<std::shared_ptr<internal::HttpConnectionBase>> left;
    {
      std::lock_guard lock(state->mutex);
      for (auto* connection : state->connections) {
        if (auto held = connection->weak_from_this().lock()) left.push_back(std::move(held));
      }
    }
    for (auto& connection : left) connection->ShutDownStranded();
    return;
  }
  // Pending handlers, and the connections they hold, go with the contexts.
  acceptor.reset();
  pool.reset();
}

std::uint16_t HttpListener::Port() const noexcept { return impl_->port; }

void HttpListener::SetEventSink(std::shared_ptr<ITransportEventSink> sink) { impl_->state->events.SetSink(std::move(sink)); }

std::string HttpListener::ListenUri() const { return impl_->url.WithPort(impl_->port).ToString(); }

std::size_t HttpListener::ConnectionCount() const noexcept {
  std::lock_guard lock(impl_->state->mutex);
  return impl_->state->connections.size();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
