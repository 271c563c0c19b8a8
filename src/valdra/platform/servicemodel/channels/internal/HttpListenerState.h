// HttpListenerState: what a listener's connections share with it: the
// binding's limits, the handler, and the register of open connections that
// Close drains.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/HttpListener.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// HttpConnectionBase: a connection as the listener sees it.
class HttpConnectionBase : public std::enable_shared_from_this<HttpConnectionBase> {
 public:
  virtual ~HttpConnectionBase() = default;
  // StopIfIdle: on the connection's own executor: closes it when it waits
  // for a request of which no byte came yet; otherwise it closes after the
  // reply it is working on.
  virtual void StopIfIdle() = 0;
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
