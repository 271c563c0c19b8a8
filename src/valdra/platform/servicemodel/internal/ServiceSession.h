// ServiceSession: the service's side of one session (net.tcp): serves the
// calls that arrive on it as the service's ConcurrencyMode says
// (ServiceBehaviorAttribute), on threads of the host's WorkerPool (kept
// from one session to the next), so that the transport keeps reading while
// an operation runs:
//   Single, Reentrant  one worker at a time: the calls one after another,
//                      in the order they came; in Reentrant mode a call
//                      that waits for a callback's reply serves, on its own
//                      thread, the calls that arrive meanwhile;
//   Multiple           up to MultipleWorkers workers at once.
// A worker serves the calls that wait and returns its thread to the pool
// when none is left.
// A request is answered with the dispatcher's reply (a fault included) on
// the same session, unless it is one-way: it carries no a:MessageID, or
// its operation is declared one-way.
//
// A message with a:RelatesTo is the client's reply to a callback: it goes
// to the callback that waits for it (ReplyCorrelator), on the transport's
// thread, so that it is taken while the call that made the callback waits.
// Callbacks are sent through SendCallback, which CallbackChannel reaches
// through a CallbackSender.
//
// When the client closes the session cleanly, the calls that came before
// its end are still served (their replies are dropped: nobody reads them);
// when it fails, they are dropped, and the callbacks waiting for replies
// fail with CommunicationException.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "valdra/platform/servicemodel/ConcurrencyMode.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/internal/ReplyCorrelator.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {
class ServiceHostBase;
class ServiceEndpoint;
class CallbackSender;
}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

class ServiceSession final : public Channels::IDuplexSessionReceiver,
                             public std::enable_shared_from_this<ServiceSession> {
 public:
  // The workers of a session in ConcurrencyMode Multiple.
  static constexpr std::size_t MultipleWorkers = 8;

  ServiceSession(const ServiceHostBase& host, const ServiceEndpoint& endpoint,
                 std::weak_ptr<Channels::IDuplexSessionChannel> session);
  // Waits for the calls being served, if any (no further call starts).
  ~ServiceSession() override;
  ServiceSession(const ServiceSession&) = delete;
  ServiceSession& operator=(const ServiceSession&) = delete;

  void OnMessage(Channels::IDuplexSessionChannel& session, Channels::Message message) override;
  void OnClosed(Channels::IDuplexSessionChannel& session, std::exception_ptr error) noexcept override;

  ServiceModel::ConcurrencyMode ConcurrencyMode() const noexcept { return mode_; }

  // Stop: the host closes: no further call starts, the callbacks waiting
  // fail, and the calls being served finish (waited for, unless Stop runs
  // on one of them).
  void Stop() noexcept;

  // SendCallback: sends the callback `request` to the client and, unless
  // `oneWay`, waits for its reply within the binding's SendTimeout and
  // returns it. InvalidOperationException for a request-reply callback made
  // while serving a call of this session in ConcurrencyMode Single (its
  // reply could never be read); TimeoutException; CommunicationException
  // when the session ends meanwhile (or did); what the transport's Send
  // throws.
  std::optional<Channels::Message> SendCallback(const Channels::Message& request, bool oneWay);

 private:
  void Serve();
  void ServeOne(const Channels::Message& request);
  // Starts a worker when the calls waiting outnumber the workers free to
  // take them and the mode allows one more; call with mutex_ held.
  void AddWorkerIfNeeded();
  // WaitForReply: the callback's reply, serving the calls that come
  // meanwhile when this thread serves a call in Reentrant mode.
  Channels::Message WaitForReply(const std::string& messageId, std::future<Channels::Message>& reply);
  std::shared_ptr<CallbackSender> Callbacks();

  const ServiceHostBase& host_;
  const ServiceEndpoint& endpoint_;
  std::weak_ptr<Channels::IDuplexSessionChannel> session_;
  const ServiceModel::ConcurrencyMode mode_;
  const std::chrono::milliseconds sendTimeout_;
  Channels::internal::ReplyCorrelator correlator_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable served_;  // a worker returned (Stop waits for them all)
  std::deque<Channels::Message> pending_;
  // closed_: the session ended; what is pending is still served unless
  // stopping_ (it failed, or this object goes).
  bool closed_ = false;
  bool stopping_ = false;
  // Workers running; each holds the session, so that the calls that came
  // before a clean end of the session are served although the transport
  // let go of it.
  std::size_t workers_ = 0;
  std::size_t busy_ = 0;  // calls being served
  std::shared_ptr<CallbackSender> callbacks_;  // made on the first call of a duplex endpoint
  // The peer, as the first message's session told: the calls served after
  // the transport let go of the session still have their context.
  std::string remoteAddress_;
  std::string clientCertificateSubject_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
