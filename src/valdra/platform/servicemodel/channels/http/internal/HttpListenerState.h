// HttpListenerState: what a listener's connections share with it: the
// binding's limits, the handler, and the register of open connections that
// Close drains.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// HttpConnectionBase: a connection as the listener sees it.
class HttpConnectionBase : public std::enable_shared_from_this<HttpConnectionBase> {
 public:
  virtual ~HttpConnectionBase() = default;
  // StopIfIdle: on the connection's own executor: closes it when it waits
  // for a request of which no byte came yet; otherwise it closes after the
  // reply it is working on.
  // A connection in its TLS handshake counts as idle.
  virtual void StopIfIdle() = 0;
  // Abort: closes the connection now, whatever it does (Close's timeout
  // has passed). A connection whose handler runs cannot be reached on its
  // executor until the handler returns; its socket is shut down at once,
  // and the call is described ("POST /shop from 127.0.0.1:5000, in its
  // handler for 12.5 s") for Close's log record.
  virtual std::optional<std::string> Abort() = 0;
  // ShutDownStranded: Close's last step, once the threads are stopped and
  // those not held in a handler joined: shuts the socket down, unless a
  // call of its own runs. Such a connection is stranded: its thread is
  // held by another connection's handler, so Abort's close never runs, and
  // the peer would otherwise wait until that handler returns.
  virtual void ShutDownStranded() = 0;
};

struct HttpListenerState {
  HttpListenerState(const Binding& binding, HttpListener::RequestHandler handler)
      : binding(binding), handler(std::move(handler)) {}

  // The name the listener's events carry (the logger they go to by default).
  static constexpr std::string_view EventSource = "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpListener";

  const Binding binding;
  const HttpListener::RequestHandler handler;
  TransportEvents events{EventSource};
  std::atomic<bool> closing{false};

  std::mutex mutex;
  std::condition_variable drained;
  std::unordered_set<HttpConnectionBase*> connections;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
