/*
 * Accepts TCP connections for one HTTP or HTTPS address on a pool of threads running one
 * io_context, and starts an HttpConnection for each. Open binds and listens, then queues the first
 * accept; OnAccept keeps the chain going, one accept outstanding at a time. The HttpListenerState
 * is shared with the connections and holds the binding, the closing flag and, under its mutex, the
 * open connections. Close stops accepting, gives busy connections a limited time and joins the
 * threads. A listener opens once and cannot be reopened.
 */
#include "valdra/platform/servicemodel/channels/HttpListener.h"

#include <future>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/internal/HttpConnection.h"
#include "valdra/platform/servicemodel/channels/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/internal/TlsContextFactory.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using internal::HttpConnection;
using internal::HttpListenerState;

struct HttpListener::Impl {
  // A thread count of 0 means one per hardware thread; hardware_concurrency may itself return 0,
  // hence the minimum of 1.
  Impl(internal::HttpUrl url, const Binding& binding, RequestHandler handler, std::size_t threads)
      : url(std::move(url)),
        threadCount(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
        state(std::make_shared<HttpListenerState>(binding, std::move(handler))) {}

  void Accept();
  void OnAccept(beast::error_code error, tcp::socket socket);
  void Reject(tcp::socket socket);

  internal::HttpUrl url;
  std::size_t threadCount;
  std::shared_ptr<HttpListenerState> state;
  // Stays null for an http address, which is how OnAccept and Reject tell the two transports
  // apart.
  std::shared_ptr<net::ssl::context> tls;
  // Declared after the state that connections unregister from, so that the
  // connections still held by pending handlers go first.
  std::unique_ptr<net::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<net::steady_timer> retry;
  std::vector<std::thread> threads;
  // Zero until Open has bound the socket, then the port really in use.
  std::atomic<std::uint16_t> port{0};
  bool opened = false;
  bool closed = false;
};

void HttpListener::Impl::Accept() {
  // Each accepted socket gets a strand of its own, so the handlers of one connection do not run at
  // the same time although several threads run the context.
  acceptor->async_accept(net::make_strand(*io),
                         [this](beast::error_code error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void HttpListener::Impl::OnAccept(beast::error_code error, tcp::socket socket) {
  // Returning without another Accept ends the chain; this is the path taken when Close cancels the
  // pending accept.
  if (state->closing || !acceptor->is_open()) return;
  if (error) {
    // Out of descriptors or memory: wait a little rather than spin.
    state->events.Report(TransportEventLevel::Warning, "Accepting a connection failed: " + error.message());
    retry->expires_after(std::chrono::milliseconds(50));
    // Cancelling the timer in Close arrives here as an error, so no accept is started on a closed
    // acceptor.
    retry->async_wait([this](beast::error_code waitError) {
      if (!waitError && !state->closing) Accept();
    });
    return;
  }
  // Replies go out at once rather than waiting for the peer's ACK of the
  // previous segment (Nagle): a request-reply protocol wants no delay.
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::size_t open;
  {
    std::lock_guard lock(state->mutex);
    open = state->connections.size();
  }
  // With a limit of 1,024, a connection that finds 1,024 registered is refused, and one that finds
  // 1,023 is served.
  if (open >= state->binding.MaxConnections()) {
    Reject(std::move(socket));
  } else if (tls) {
    std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(std::move(socket), state, *tls)->Start();
  } else {
    std::make_shared<HttpConnection<beast::tcp_stream>>(std::move(socket), state)->Start();
  }
  Accept();
}

// Refused sockets are not entered in state->connections, so they do not count towards the limit
// and Close does not wait for them.
void HttpListener::Impl::Reject(tcp::socket socket) {
  beast::error_code ignored;
  const auto peer = socket.remote_endpoint(ignored);
  state->events.Report(TransportEventLevel::Warning, "Connection from " + peer.address().to_string(ignored) + ":" +
                                                       std::to_string(peer.port()) + " refused: " +
                                                       std::to_string(state->binding.MaxConnections()) +
                                                       " connections are open");
  if (tls) return;  // a plain reply means nothing to a TLS client
  // Both objects must outlive the asynchronous write; the completion handler's copies of the
  // pointers keep them alive until it has run.
  auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
  auto reply = std::make_shared<internal::HttpExchange::Response>(
      internal::HttpExchange::ToResponse(internal::HttpExchange::PlainResponse(503), 11, false));
  // Bounds the write, so that a peer that does not read cannot hold the socket for longer.
  stream->expires_after(std::chrono::seconds(2));
  beast::http::async_write(*stream, *reply, [stream, reply](beast::error_code, std::size_t) {
    beast::error_code ignore;
    stream->socket().shutdown(tcp::socket::shutdown_both, ignore);
  });
}

HttpListener::HttpListener(const std::string& address, const Binding& binding, RequestHandler handler,
                           std::size_t threadCount) {
  if (!handler) throw ArgumentException("The request handler is empty.", "handler");
  internal::HttpUrl url = internal::HttpUrl::Parse(address);
  // The scheme follows the binding's security mode: an http address with a Transport binding is
  // rejected here, before anything is opened.
  if (url.Scheme() != binding.Scheme()) {
    throw ArgumentException("The address '" + address + "' does not use the scheme " +
                                std::string(binding.Scheme()) + " of the binding " + binding.Name() + ".",
                            "address");
  }
  impl_ = std::make_unique<Impl>(std::move(url), binding, std::move(handler), threadCount);
}

HttpListener::~HttpListener() { Close(); }

void HttpListener::Open() {
  Impl& impl = *impl_;
  // The flag is set before the work that can fail, so a listener whose Open threw cannot be opened
  // again either.
  if (impl.opened) throw InvalidOperationException("The listener has been opened before.");
  impl.opened = true;
  const auto& security = impl.state->binding.Security();
  // Certificates are loaded before a socket is bound, so a failure here leaves no port taken.
  if (impl.url.IsHttps()) {
    impl.tls = internal::TlsContextFactory::CreateServer(security.CertificateChainFile, security.PrivateKeyFile,
                                                         security.ClientCertificateAuthorityFile);
  }
  // Context and acceptor stay local until listening has succeeded. On failure they are destroyed
  // here, impl.io stays null and Close has nothing to do.
  auto io = std::make_unique<net::io_context>(static_cast<int>(impl.threadCount));
  auto acceptor = std::make_unique<tcp::acceptor>(*io);
  const std::string where = impl.url.ToString();
  try {
    tcp::resolver resolver(*io);
    const auto results = resolver.resolve(impl.url.Host(), std::to_string(impl.url.Port()),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
    if (results.empty()) throw CommunicationException("The host of '" + where + "' has no address.");
    // Only the first resolved address is bound, even if the host name has several.
    const tcp::endpoint endpoint = *results.begin();
    acceptor->open(endpoint.protocol());
    acceptor->set_option(net::socket_base::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen(net::socket_base::max_listen_connections);
    // For port 0 the system picks a free port, so the number has to be read back from the bound
    // socket.
    impl.port = acceptor->local_endpoint().port();
  } catch (const boost::system::system_error& error) {
    throw CommunicationException("Cannot listen at '" + where + "': " + error.code().message() + ".");
  }
  impl.io = std::move(io);
  impl.acceptor = std::move(acceptor);
  impl.retry = std::make_unique<net::steady_timer>(*impl.io);
  // This must come before the threads start: run() returns at once when the context has no work,
  // and the queued accept is what keeps it going.
  net::dispatch(impl.acceptor->get_executor(), [&impl] { impl.Accept(); });
  impl.threads.reserve(impl.threadCount);
  for (std::size_t i = 0; i < impl.threadCount; ++i) {
    impl.threads.emplace_back([&impl] { impl.io->run(); });
  }
}

void HttpListener::Close() noexcept { Close(impl_->state->binding.CloseTimeout()); }

// Call it from a thread other than the listener's own, because it waits for a handler to run on
// them and then joins them. A listener that was not opened, or is already closed, returns at once.
void HttpListener::Close(std::chrono::milliseconds timeout) noexcept {
  Impl& impl = *impl_;
  if (!impl.io || impl.closed) return;
  impl.closed = true;
  HttpListenerState& state = *impl.state;
  // Set before the acceptor is closed, so that the cancelled accept sees it and does not start
  // another.
  state.closing = true;
  // The acceptor's handlers run on the io threads: close it there.
  std::promise<void> acceptorClosed;
  net::post(impl.acceptor->get_executor(), [&impl, &acceptorClosed] {
    beast::error_code ignored;
    impl.acceptor->close(ignored);
    impl.retry->cancel();
    acceptorClosed.set_value();
  });
  // The posted handler refers to the local promise, so this function may not go on until it has
  // run.
  acceptorClosed.get_future().wait();
  {
    // The strong references live only in this block. Holding them during the wait below would keep
    // the connections from being destroyed.
    std::vector<std::shared_ptr<internal::HttpConnectionBase>> open;
    {
      std::lock_guard lock(state.mutex);
      for (auto* connection : state.connections) {
        // A connection whose last owner has just gone may still be listed; lock() then gives null
        // and it is skipped.
        if (auto alive = connection->weak_from_this().lock()) open.push_back(std::move(alive));
      }
    }
    // Runs after the mutex is released, so that a connection can take it to unregister.
    for (auto& connection : open) connection->StopIfIdle();
  }
  {
    std::unique_lock lock(state.mutex);
    // With a timeout of 10 s, a call that ends after 4 s lets Close go on then; one that needs 15
    // s is abandoned at 10 s.
    state.drained.wait_for(lock, timeout, [&state] { return state.connections.empty(); });
  }
  // stop() drops queued work but does not interrupt a handler already running, so the joins can
  // last beyond the timeout.
  impl.io->stop();
  for (auto& thread : impl.threads) thread.join();
  impl.threads.clear();
  // Pending handlers, and the connections they hold, go with the context.
  impl.retry.reset();
  impl.acceptor.reset();
  impl.io.reset();
}

std::uint16_t HttpListener::Port() const noexcept { return impl_->port; }

void HttpListener::SetEventSink(std::shared_ptr<ITransportEventSink> sink) { impl_->state->events.SetSink(std::move(sink)); }

// Gives the bound port in place of the address's own: port 0 in the address shows as the port the
// system chose, once Open has succeeded.
std::string HttpListener::ListenUri() const { return impl_->url.WithPort(impl_->port).ToString(); }

std::size_t HttpListener::ConnectionCount() const noexcept {
  std::lock_guard lock(impl_->state->mutex);
  return impl_->state->connections.size();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
