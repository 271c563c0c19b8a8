// HttpListener: an HTTP/1.1 server (Boost.Beast) for one endpoint address,
// answering requests with a handler on a pool of threads.
//
//   HttpListener listener("http://127.0.0.1:0/shop", BasicHttpBinding(), [](const HttpListenerRequest& request) {
//     return HttpListenerResponse{200, "text/plain", "hello"};
//   });
//   listener.Open();                      // listening; port 0 became an ephemeral port
//   std::string uri = listener.ListenUri();  // "http://127.0.0.1:40123/shop"
//   listener.Close();                     // no new connections; calls in flight finish
//
// What the listener answers itself, closing the connection after it (the
// handler never sees such a request):
//   400  a request it cannot parse: a malformed request line or header, a
//        bad Content-Length, a chunked body whose sizes lie; and, before
//        any body is read, a Transfer-Encoding other than a single
//        "chunked" (or one with a Content-Length, or in HTTP/1.0), an
//        HTTP/1.1 request without Host, any request with two;
//   408  a request begun but not received whole within ReceiveTimeout
//        (a request not begun is closed without a reply);
//   413  a body over MaxReceivedMessageSize: refused as soon as its
//        Content-Length (or the chunks so far) show it, the rest unread;
//   431  a request line and headers over MaxRequestHeaderSize;
//   503  a connection over MaxConnections, which Open lowers to fit the
//        process's descriptor limit (RLIMIT_NOFILE, logged), or one that
//        comes when the process has no descriptor left (a reserve one is
//        given up to answer it); plain HTTP only: over HTTPS it is closed;
//   500  a handler that throws (logged at Error).
// `Expect: 100-continue` is answered with 100 before the body is read (the
// .NET client asks for it on every POST). An absolute-form target
// ("http://host/shop") is served by its path; one CRLF before a request
// line is skipped; a reply to HEAD is sent without its body. Connections are kept alive as
// HTTP/1.1 asks; HTTP/1.0 closes after each reply unless it asks to keep
// alive. Failures of a connection are reported at Warning to the event sink
// (SetEventSink; ServiceHostBase gives it one that logs them to the logger
// "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpListener"),
// with the peer's address and the reason.
//
// With an https:// address (and a binding in Transport security mode) the
// listener speaks TLS 1.2 or 1.3 with the binding's certificate and key;
// see HttpTransportSecurity. A handshake must finish within OpenTimeout
// (and ReceiveTimeout, when shorter).
//
// Threads: `threadCount` threads (0: one per core), each running an
// io_context of its own (IoContextPool), and one more that accepts. Each
// new connection goes to the next thread in turn and stays there: its
// reads, its handler and its writes run on that thread, one request at a
// time. The handler is called from all the threads at once and must be
// safe for that. A handler that blocks holds up the other connections of
// its thread (about one in `threadCount`) until it returns; those of the
// other threads, and accepting, go on. That is the price of a call that
// never changes thread: on one io_context shared by all threads, each step
// of a kept-alive call woke another thread, which at a few connections cost
// many times the call itself (docs/http.md, "Threads").
//
// After a request of 128 KiB or more the thread hands the free memory its
// allocator arena kept back to the system (malloc_trim, glibc), so that
// large requests cost a few times their size, not that once per thread.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListenerRequest.h"
#include "valdra/platform/servicemodel/channels/http/HttpListenerResponse.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT HttpListener {
 public:
  using RequestHandler = std::function<HttpListenerResponse(const HttpListenerRequest&)>;

  // A listener for `address` (http:// or https://, matching the binding's
  // security mode; a host name is resolved when it opens) with the limits
  // and timeouts of `binding`, on `threadCount` threads (0: one per core).
  // ArgumentException for an address HttpUrl refuses, a scheme the binding
  // does not speak, or an empty handler.
  HttpListener(const std::string& address, const Binding& binding, RequestHandler handler,
               std::size_t threadCount = 0);
  // Closes (as Close()) if open.
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Open: binds, listens and starts the threads. CommunicationException
  // when the address cannot be resolved or bound (in use, not local) or a
  // TLS file cannot be used (the file named); InvalidOperationException
  // when opened before. Nothing is left running when it throws.
  void Open();
  // Close: stops accepting, closes idle connections (no byte of a request
  // yet, or still in the TLS handshake), lets requests in flight be
  // answered for up to `timeout` (default: the binding's CloseTimeout),
  // then closes every connection, joins the threads and returns. A handler
  // still running past the timeout cannot be stopped: its connection is
  // shut down, and so are the other connections of its thread, which it
  // cannot serve; the thread is detached to finish it unattended (keeping
  // the listener's own state alive until then), and the call is logged at
  // Warn.
  // What such a handler uses must outlive it. Does nothing when not open.
  void Close() noexcept;
  void Close(std::chrono::milliseconds timeout) noexcept;

  // SetEventSink: where the listener reports refused and failed connections
  // and handlers that threw (see ITransportEventSink); null, the default,
  // drops them. May be called at any time, from any thread.
  void SetEventSink(std::shared_ptr<ITransportEventSink> sink);

  // Port: the port listened on (the ephemeral one for port 0); 0 before Open.
  std::uint16_t Port() const noexcept;
  // ListenUri: the address with the port listened on.
  std::string ListenUri() const;
  // ConnectionCount: connections open now (for tests and monitoring).
  std::size_t ConnectionCount() const noexcept;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
