// ServiceSession: the service's side of one session (net.tcp): serves the
// calls that arrive on it, one after another in the order they came, on a
// thread of the session's own, so that the transport keeps reading while
// an operation runs. A request that carries a a:MessageID is answered
// with the dispatcher's reply (a fault included) on the same session; one
// without is one-way and is not answered.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {
class ServiceHostBase;
class ServiceEndpoint;
}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

class ServiceSession final : public Channels::IDuplexSessionReceiver {
 public:
  ServiceSession(const ServiceHostBase& host, const ServiceEndpoint& endpoint,
                 std::weak_ptr<Channels::IDuplexSessionChannel> session);
  // Waits for the call being served, if any (the session is closed by then,
  // so no further call starts).
  ~ServiceSession() override;
  ServiceSession(const ServiceSession&) = delete;
  ServiceSession& operator=(const ServiceSession&) = delete;

  void OnMessage(Channels::IDuplexSessionChannel& session, Channels::Message message) override;
  void OnClosed(Channels::IDuplexSessionChannel& session, std::exception_ptr error) noexcept override;

 private:
  void Serve();

  const ServiceHostBase& host_;
  const ServiceEndpoint& endpoint_;
  std::weak_ptr<Channels::IDuplexSessionChannel> session_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Channels::Message> pending_;
  bool closed_ = false;
  std::thread worker_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
