/*
 * Serves the calls that one client sends over its session and lets an operation call back to that
 * client. OnMessage hands replies to correlator_ and queues calls in pending_, from which pool
 * workers take them through Serve and ServeOne to the host and send the answers. SendCallback goes
 * the other way and waits in WaitForReply. mutex_ guards the queue, the worker counts and the
 * flags, and is released while a call runs. closed_ refuses new calls; stopping_ also gives up the
 * queued ones.
 */
#include "valdra/platform/servicemodel/internal/ServiceSession.h"

#include <utility>

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceBehaviorAttribute.h"
#include "valdra/platform/servicemodel/ServiceHostBase.h"
#include "valdra/platform/servicemodel/internal/CallbackSender.h"
#include "valdra/platform/servicemodel/internal/WorkerPool.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

using Channels::Message;

namespace {

// The session whose call this thread serves, if any: a callback made from
// inside that call must not wait in Single mode, and serves the calls that
// come meanwhile in Reentrant mode.
thread_local const ServiceSession* servingSession = nullptr;

// Restores the earlier value instead of null because ServeOne can nest on one thread: in Reentrant
// mode a waiting callback serves another call. With null, the outer call's next callback would no
// longer count as made from inside a call.
struct ServingScope {
  const ServiceSession* previous;
  explicit ServingScope(const ServiceSession* session) noexcept : previous(servingSession) {
    servingSession = session;
  }
  ~ServingScope() { servingSession = previous; }
  ServingScope(const ServingScope&) = delete;
  ServingScope& operator=(const ServingScope&) = delete;
};

std::chrono::milliseconds SendTimeoutOf(const ServiceEndpoint& endpoint) {
  // An endpoint without a binding waits 60000 ms, one minute.
  return endpoint.Binding() ? endpoint.Binding()->SendTimeout() : std::chrono::milliseconds(60000);
}

// "00:01:00" for a minute, as .NET writes a TimeSpan in its messages.
std::string TimeSpanText(std::chrono::milliseconds timeout) {
  // For 3725000 ms the divisions give 1 hour, 2 minutes and 5 seconds, so "01:02:05"; a remainder
  // of 7 ms would add ".007".
  const auto total = timeout.count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600000),
                static_cast<long long>(total / 60000 % 60), static_cast<long long>(total / 1000 % 60));
  std::string result = text;
  if (total % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(total % 1000));
    result += text;
  }
  return result;
}

}  // namespace

ServiceSession::ServiceSession(const ServiceHostBase& host, const ServiceEndpoint& endpoint,
                               std::weak_ptr<Channels::IDuplexSessionChannel> session)
    : host_(host),
      endpoint_(endpoint),
      session_(std::move(session)),
      mode_(ServiceBehaviorAttribute::ConcurrencyModeOf(host.Description().ServiceType())),
      sendTimeout_(SendTimeoutOf(endpoint)) {}

ServiceSession::~ServiceSession() { Stop(); }

void ServiceSession::Stop() noexcept {
  std::shared_ptr<CallbackSender> callbacks;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    stopping_ = true;
    pending_.clear();
    callbacks = callbacks_;
  }
  // Called on a copy taken under the lock, so that mutex_ is free while the sender is told.
  if (callbacks) callbacks->Ended(nullptr);
  // Comes before the wait below, because a call being served may be waiting for a callback's reply
  // and would hold its worker until the timeout.
  correlator_.FailAll(std::make_exception_ptr(CommunicationException("The session has ended.")));
  ready_.notify_all();
  // The calls being served finish; one that stops its own session (the
  // host closed from inside an operation) cannot wait for itself.
  const std::size_t own = servingSession == this ? 1 : 0;
  std::unique_lock lock(mutex_);
  // Called from outside, this waits until no worker is left; called from an operation of this
  // session, until at most one is, the caller's own.
  served_.wait(lock, [&] { return workers_ <= own; });
}

// Makes the sender on first use and gives the same one to each later call; null when the endpoint
// has no callback contract. It locks mutex_, so a caller must not hold it.
std::shared_ptr<CallbackSender> ServiceSession::Callbacks() {
  const std::lock_guard lock(mutex_);
  if (!callbacks_ && endpoint_.CallbackContractType() != nullptr) {
    callbacks_ = std::make_shared<CallbackSender>(endpoint_.ContractType(), *endpoint_.CallbackContractType(),
                                                  endpoint_.Version(), weak_from_this());
  }
  return callbacks_;
}

void ServiceSession::OnMessage(Channels::IDuplexSessionChannel& session, Message message) {
  if (!message.Headers().RelatesTo().empty()) {
    // A reply to a callback; one nobody waits for any more (it timed out)
    // is dropped.
    if (correlator_.Complete(std::move(message))) {
      // The lock matters although no field changes: the waiting call tests its future under
      // mutex_, so the notification cannot fall between that test and its sleep.
      const std::lock_guard lock(mutex_);
      ready_.notify_all();  // a Reentrant call waits on ready_
    }
    return;
  }
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  if (remoteAddress_.empty()) {
    // Copied from the transport while it is there, since queued calls may be served after it has
    // gone.
    remoteAddress_ = session.RemoteAddress();
    clientCertificateSubject_ = session.ClientCertificateSubject();
  }
  pending_.push_back(std::move(message));
  // Must follow the push, as it compares the idle workers with the length of the queue.
  AddWorkerIfNeeded();
  ready_.notify_all();
}

// Needs mutex_ held. With 3 workers, 2 of them busy and 1 call queued, the idle one suffices; with
// 2 queued, another is added if the mode allows. Single and Reentrant have at most one worker,
// which keeps their calls in order.
void ServiceSession::AddWorkerIfNeeded() {
  const std::size_t most = mode_ == ServiceModel::ConcurrencyMode::Multiple ? MultipleWorkers : 1;
  if (workers_ - busy_ >= pending_.size() || workers_ >= most) return;
  // Counted before the worker runs, so that the next message does not start another in its place.
  // The shared pointer in the task keeps this session alive until Serve returns.
  ++workers_;
  WorkerPool::Shared().Run([self = shared_from_this()] { self->Serve(); });
}

void ServiceSession::OnClosed(Channels::IDuplexSessionChannel&, std::exception_ptr error) noexcept {
  // Callbacks locks mutex_ itself, so this stands before the lock below.
  if (auto callbacks = Callbacks()) callbacks->Ended(error);
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    // After a clean close stopping_ stays false and the workers still serve the calls already
    // queued; after a failure those are dropped.
    if (error) {
      stopping_ = true;
      pending_.clear();  // no one is left to answer
    }
  }
  correlator_.FailAll(std::make_exception_ptr(
      CommunicationException(error ? "The session to the client failed while the callback waited for its reply."
                                   : "The client closed the session while the callback waited for its reply.")));
  ready_.notify_all();
}

void ServiceSession::Serve() {
  std::unique_lock lock(mutex_);
  while (!stopping_ && !pending_.empty()) {
    const Message request = std::move(pending_.front());
    pending_.pop_front();
    ++busy_;
    lock.unlock();
    ServeOne(request);
    lock.lock();
    --busy_;
  }
  // Done under the same lock that saw the queue empty, so a message that comes next finds one
  // worker fewer and starts a new one. A worker does not wait for work.
  --workers_;
  served_.notify_all();
}

// Called by Serve and, nested on the same thread, by WaitForReply, in both cases without mutex_,
// which it locks itself.
void ServiceSession::ServeOne(const Message& request) {
  // The session may be gone already (the client closed it after its last
  // calls): they are served all the same, their replies dropped.
  const auto session = session_.lock();
  std::string remoteAddress;
  std::string clientCertificateSubject;
  {
    const std::lock_guard lock(mutex_);
    remoteAddress = remoteAddress_;
    clientCertificateSubject = clientCertificateSubject_;
  }
  const OperationContext context(std::move(remoteAddress), std::move(clientCertificateSubject), Callbacks());
  const OperationContext::Scope scope(context);
  const ServingScope serving(this);
  std::optional<Message> reply;
  try {
    reply.emplace(host_.DispatchMessage(endpoint_, request));
  } catch (const std::exception&) {
    return;  // the host is closing: it takes no more calls
  }
  if (request.Headers().MessageId().empty()) return;  // one-way
  const OperationDescription* operation =
      ContractDescription::GetContract(endpoint_.ContractType()).FindOperationByAction(request.Headers().Action());
  // An action the contract does not know leaves operation null and still gets its reply, so the
  // client is not left waiting.
  if ((operation != nullptr && operation->IsOneWay()) || !session) return;
  try {
    session->Send(*reply);
  } catch (const std::exception&) {
    // The session broke or was closed: the transport reports it and ends it.
  }
}

std::optional<Message> ServiceSession::SendCallback(const Message& request, bool oneWay) {
  const auto session = session_.lock();
  if (!session) throw CommunicationException("The session of the callback channel is closed.");
  // Stands before the mode check because a one-way callback waits for nothing and is allowed in
  // Single mode.
  if (oneWay) {
    session->Send(request);
    return std::nullopt;
  }
  // Refuses only the thread that is serving a call of this very session; a callback from another
  // thread goes on and waits.
  if (mode_ == ServiceModel::ConcurrencyMode::Single && servingSession == this) {
    throw InvalidOperationException(
        "The callback would wait for ever: its reply comes on the session whose call is being served, and a "
        "service in ConcurrencyMode Single reads the next message of the session only after that call ends. "
        "Declare ServiceBehaviorAttribute(ConcurrencyMode::Reentrant) or (ConcurrencyMode::Multiple) on the "
        "service class, or make the callback operation one-way.");
  }
  const std::string id = request.Headers().MessageId();
  // Registered before the send, as the reply may arrive before Send returns.
  std::future<Message> reply = correlator_.Expect(id);
  try {
    session->Send(request);
  } catch (...) {
    correlator_.Forget(id);
    throw;
  }
  return WaitForReply(id, reply);
}

Message ServiceSession::WaitForReply(const std::string& messageId, std::future<Message>& reply) {
  // Set once, so calls served meanwhile use up the same time: with a timeout of 60 seconds, a
  // nested call of 20 leaves 40 for the reply.
  const auto deadline = std::chrono::steady_clock::now() + sendTimeout_;
  const bool reentrant = mode_ == ServiceModel::ConcurrencyMode::Reentrant && servingSession == this;
  const auto arrived = [&reply] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  std::unique_lock lock(mutex_);
  for (;;) {
    // wait_until returns the value of the condition, so false means that the deadline passed with
    // no reply, no stop and no call to serve.
    const bool woken = ready_.wait_until(lock, deadline, [&] {
      return arrived() || stopping_ || (reentrant && !pending_.empty());
    });
    if (arrived() || stopping_ || !woken) break;  // !woken: timed out
    // Reentrant: a call that came while this one waits is served here,
    // one at a time as the mode promises.
    Message next = std::move(pending_.front());
    pending_.pop_front();
    // ServeOne needs the mutex free, and the call it serves may make a callback and come back into
    // this method.
    lock.unlock();
    ServeOne(next);
    lock.lock();
  }
  const bool stopping = stopping_;
  lock.unlock();
  // Tested again because the reply may have come just after the deadline or the stop; it is then
  // returned, not thrown away.
  if (!arrived()) {
    correlator_.Forget(messageId);
    if (!stopping) {
      throw TimeoutException("The callback channel timed out while waiting for a reply after " +
                             TimeSpanText(sendTimeout_) +
                             ". The time allotted to this operation may have been a portion of a longer timeout.");
    }
    throw CommunicationException("The session ended while the callback waited for its reply.");
  }
  return reply.get();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
