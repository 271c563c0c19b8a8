// TcpListenerState: what a net.tcp listener's connections share with it:
// the binding, the acceptor of sessions, the path a Via must name, the TLS
// context, and the register of open connections that Close drains.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/asio/ssl/context.hpp>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TcpSession;

struct TcpListenerState {
  TcpListenerState(const Binding& binding, TcpListener::SessionAcceptor acceptor, std::string path)
      : binding(binding), acceptor(std::move(acceptor)), path(std::move(path)) {}

  // The name the listener's events carry (the logger they go to by default).
  static constexpr std::string_view EventSource = "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.TcpListener";

  const Binding binding;
  const TcpListener::SessionAcceptor acceptor;
  // The path of the listen address; a session's Via must name it.
  const std::string path;
  std::shared_ptr<boost::asio::ssl::context> tls;  // with Transport security; set before Open accepts
  std::shared_ptr<TransportEvents> events = std::make_shared<TransportEvents>(EventSource);
  std::atomic<bool> closing{false};

  std::mutex mutex;
  std::condition_variable drained;
  // The open connections, each held weakly: a connection belongs to its
  // pending operations.
  std::unordered_map<const TcpSession*, std::weak_ptr<TcpSession>> sessions;
  // Connections refused (ServerTooBusy) while they linger to deliver the
  // fault; not counted against MaxConnections, aborted by Close.
  std::unordered_map<const TcpSession*, std::weak_ptr<TcpSession>> refused;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
