// ConnectionAcceptor: the listening socket of a listener (HTTP or net.tcp)
// and its accept loop, on a thread of its own that no connection can hold
// up: a connection is accepted, and Close closes the socket, while every
// connection thread is busy.
//
//   ConnectionAcceptor acceptor(pool, events, [](tcp::socket socket) { ... });
//   std::uint16_t port = acceptor.Listen(url);     // resolved, bound, listening
//   acceptor.Start();                               // each connection, on pool.Next()
//   ...
//   acceptor.Close();                               // no more connections
//   acceptor.Stop();                                // its thread joined
//
// When accepting fails (out of descriptors or memory) it is reported at
// Warning and retried 50 ms later rather than spinning. With a `refuse`
// handler one descriptor is held in reserve (DescriptorReserve): out of
// descriptors, it is given up to accept the connection that waits, which
// goes to `refuse` to be answered and closed, rather than left hanging in
// the backlog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "valdra/platform/servicemodel/channels/internal/DescriptorReserve.h"
#include "valdra/platform/servicemodel/channels/internal/IoContextPool.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpUrl;

class ConnectionAcceptor {
 public:
  using Handler = std::function<void(boost::asio::ip::tcp::socket socket)>;

  // An acceptor whose connections are made on the contexts of
  // `connections`, in turn, and handed to `accepted` on the acceptor's
  // thread, reporting to `events`; the pool and the events must outlive
  // it. `refuse`, when given, gets the connections accepted with the
  // reserve descriptor, which is held from now on. Sockets are made on
  // the context itself or, by Executors::Strand, on a strand of its own
  // each (for a connection whose own work is posted to it from other
  // threads).
  enum class Executors { Context, Strand };
  ConnectionAcceptor(IoContextPool& connections, const TransportEvents& events, Executors executors,
                     Handler accepted, Handler refuse = nullptr);
  // Closes and stops, as Close and Stop.
  ~ConnectionAcceptor();
  ConnectionAcceptor(const ConnectionAcceptor&) = delete;
  ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

  // Listen: resolves the host and port of `url` (for a passive socket),
  // binds and listens; returns the port (the ephemeral one for port 0).
  // CommunicationException when the host has no address or cannot be
  // bound (in use, not local).
  std::uint16_t Listen(const HttpUrl& url);
  // Start: the thread begins to accept, after Listen.
  void Start();
  // Close: stops accepting and gives the reserve up; waits for the
  // acceptor's thread to have done so. Any thread but that one; idempotent.
  void Close() noexcept;
  // Stop: after Close, stops the thread and joins it; handlers still
  // queued on it are dropped. Idempotent.
  void Stop() noexcept;

  // Executor: the acceptor's thread, for work that must not race with
  // accepting (closing a refused connection and taking its descriptor
  // back with HoldReserve).
  boost::asio::io_context::executor_type Executor() noexcept { return thread_.At(0).get_executor(); }
  // HoldReserve: takes the reserve descriptor again when it was given up;
  // on the acceptor's thread; nothing once closed.
  void HoldReserve() noexcept;

 private:
  void Accept();
  void OnAccept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);
  bool RefuseWithReserve();
  boost::asio::any_io_executor NextExecutor();

  IoContextPool& connections_;
  const TransportEvents& events_;
  const Executors executors_;
  // The thread first: the objects below go before its context.
  IoContextPool thread_{1};
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  std::unique_ptr<DescriptorReserve> reserve_;  // with a refuse handler only
  Handler accepted_;
  Handler refuse_;
  bool started_ = false;
  bool closeCalled_ = false;  // the controlling thread's: Close or Stop ran
  bool closed_ = false;       // the acceptor's thread's, once started
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
