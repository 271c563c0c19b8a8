// InMemoryListener: a listener of in-memory sessions (InMemorySession) for
// the tests of the session layer: each session a client opens through
// Opener() gets its service receiver from the acceptor, as TcpListener's
// sessions do.
//
//   InMemoryListener listener([&](auto session) { return host.AcceptSession(endpoint, session); });
//   ChannelFactory<IShopService> shop(NetTcpBinding(SecurityMode::None), "net.tcp://in-memory/shop",
//                                     listener.Opener());
//   listener.AbortAll();    // the service vanishes
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "wcf/support/InMemorySession.h"

namespace TestSessions {

class InMemoryListener {
 public:
  explicit InMemoryListener(InMemorySession::Acceptor acceptor) : acceptor_(std::move(acceptor)) {}
  // Aborts the sessions still open.
  ~InMemoryListener() { AbortAll(); }
  InMemoryListener(const InMemoryListener&) = delete;
  InMemoryListener& operator=(const InMemoryListener&) = delete;

  // Opener: opens a session to this listener (valid while it lives).
  Valdra::Common::Toolkit::Platform::ServiceModel::ChannelFactoryBase::SessionOpener Opener() {
    return [this](std::shared_ptr<Channels::IDuplexSessionReceiver> receiver) {
      auto [client, service] = InMemorySession::Connect(std::move(receiver), acceptor_);
      const std::lock_guard lock(mutex_);
      serviceEnds_.push_back(service);
      return std::shared_ptr<Channels::IDuplexSessionChannel>(client);
    };
  }

  std::size_t SessionCount() const {
    const std::lock_guard lock(mutex_);
    return serviceEnds_.size();
  }

  // AbortAll: drops every session from the service's side.
  void AbortAll() {
    std::vector<std::shared_ptr<InMemorySession>> ends;
    {
      const std::lock_guard lock(mutex_);
      ends.swap(serviceEnds_);
    }
    for (const auto& end : ends) end->Abort();
  }

 private:
  InMemorySession::Acceptor acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<InMemorySession>> serviceEnds_;
};

}  // namespace TestSessions
