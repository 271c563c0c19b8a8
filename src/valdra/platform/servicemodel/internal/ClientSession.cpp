/*
 * Carries calls to a service and serves the callbacks that come back over the same session. A call
 * registers its MessageID with correlator_, sends, and blocks on a future; OnMessage completes
 * that future or queues a callback, which one worker thread takes up and answers. Close, Abort and
 * OnClosed each fail the calls still waiting. mutex_ guards the state, the session pointer and the
 * callback queue, and it is released before the transport, the opener or the dispatcher is called.
 * Open needs the object to be held by a shared_ptr.
 */
#include "valdra/platform/servicemodel/internal/ClientSession.h"

#include <cstdio>
#include <future>
#include <optional>
#include <utility>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/FaultCode.h"
#include "valdra/platform/servicemodel/FaultReason.h"
#include "valdra/platform/servicemodel/internal/CauseOf.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

using Channels::Message;
using Channels::MessageFault;

namespace {

// "00:01:00" for a minute, as .NET writes a TimeSpan in its messages.
std::string TimeSpanText(std::chrono::milliseconds timeout) {
  // A timeout of 90500 ms gives 0 hours, 1 minute and 30 seconds, then a remainder of 500, so the
  // text is "00:01:30.500"; without a remainder the fraction is left out.
  const auto total = static_cast<long long>(timeout.count());
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600000, total / 60000 % 60, total / 1000 % 60);
  std::string result = text;
  if (total % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03lld", total % 1000);
    result += text;
  }
  return result;
}

}  // namespace

ClientSession::ClientSession(const Channels::Binding& binding, std::string address, const ChannelDispatcher* callbacks)
    : binding_(binding), address_(std::move(address)), callbacks_(callbacks) {}

ClientSession::~ClientSession() {
  // Abort comes first because a callback on the worker may itself be waiting in Request; failing
  // that wait lets the join in StopWorker end.
  Abort();
  StopWorker();
}

void ClientSession::Open(const Opener& opener) {
  {
    const std::lock_guard lock(mutex_);
    if (state_ != CommunicationState::Created) {
      throw InvalidOperationException("Only a session that has not been opened can be opened.");
    }
    // Opening is set under the lock, so of two threads that call Open one gets through. The opener
    // then runs unlocked, since the transport may already report messages or an end to this
    // receiver.
    state_ = CommunicationState::Opening;
  }
  std::shared_ptr<Channels::IDuplexSessionChannel> session;
  try {
    session = opener(shared_from_this());
    if (!session) throw CommunicationException("No session was opened to '" + address_ + "'.");
  } catch (...) {
    const std::lock_guard lock(mutex_);
    state_ = CommunicationState::Faulted;
    // Kept so that RequireOpen can hand it on as the cause when a later call finds the session
    // Faulted.
    failure_ = std::current_exception();
    throw;
  }
  const std::lock_guard lock(mutex_);
  session_ = std::move(session);
  // The transport may have ended the session before it was handed over.
  if (state_ == CommunicationState::Opening) state_ = CommunicationState::Opened;
  ready_.notify_all();
}

CommunicationState ClientSession::State() const noexcept {
  const std::lock_guard lock(mutex_);
  return state_;
}

void ClientSession::SetEventSink(std::shared_ptr<Channels::ITransportEventSink> sink) {
  const std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

// The caller gets its own shared_ptr, which keeps the transport's session alive during a send even
// if Abort takes session_ away meanwhile. Created and Opening both end in the default case.
std::shared_ptr<Channels::IDuplexSessionChannel> ClientSession::RequireOpen() {
  const std::lock_guard lock(mutex_);
  switch (state_) {
    case CommunicationState::Opened:
      return session_;
    case CommunicationState::Faulted:
      throw CommunicationObjectFaultedException::ForObject("System.ServiceModel.Channels.ServiceChannel",
                                                           CauseOf(failure_));
    case CommunicationState::Closed:
      throw CommunicationException("The session to '" + address_ + "' is closed.");
    default:
      throw InvalidOperationException("The session to '" + address_ + "' is not open.");
  }
}

Message ClientSession::Request(const Message& request) {
  const std::string& id = request.Headers().MessageId();
  if (id.empty()) throw ArgumentException("A request that waits for its reply needs a MessageID.", "request");
  const auto session = RequireOpen();
  // Registered before the send: the reply arrives on another thread and may be there before Send
  // returns.
  std::future<Message> reply = correlator_.Expect(id);
  try {
    session->Send(request);
  } catch (...) {
    // An entry left behind would still count as a waiting call, and a fault without RelatesTo,
    // which goes to the oldest one, could be spent on it.
    correlator_.Forget(id);
    throw;
  }
  // The wait begins once Send has returned, so the time spent writing the request is not part of
  // the SendTimeout.
  if (reply.wait_for(binding_.SendTimeout()) != std::future_status::ready) {
    correlator_.Forget(id);
    throw TimeoutException("The request channel timed out while waiting for a reply after " +
                           TimeSpanText(binding_.SendTimeout()) +
                           ". Increase the timeout value passed to the call to Request or increase the SendTimeout "
                           "value on the Binding. The time allotted to this operation may have been a portion of a "
                           "longer timeout.");
  }
  // Throws instead of returning when the session ended first, with the exception given to FailAll.
  return reply.get();
}

void ClientSession::SendOneWay(const Message& message) { RequireOpen()->Send(message); }

void ClientSession::Close() noexcept {
  std::shared_ptr<Channels::IDuplexSessionChannel> session;
  {
    const std::lock_guard lock(mutex_);
    if (state_ == CommunicationState::Opened || state_ == CommunicationState::Opening) {
      // Set before the transport is closed, so that OnClosed does not take this end for one made
      // by the service. A Faulted session stays Faulted and later calls still learn the cause.
      state_ = CommunicationState::Closed;
    }
    // Copied, not moved: a later Abort, such as the destructor's, still finds the session.
    session = session_;
  }
  if (session) session->Close(binding_.CloseTimeout());
  // Must come before StopWorker, which joins a worker that may be waiting in Request for one of
  // these replies.
  correlator_.FailAll(std::make_exception_ptr(CommunicationException("The session to '" + address_ + "' was closed.")));
  StopWorker();
}

void ClientSession::Abort() noexcept {
  std::shared_ptr<Channels::IDuplexSessionChannel> session;
  {
    const std::lock_guard lock(mutex_);
    // A session that was never opened becomes Closed too, so Open refuses it afterwards.
    if (state_ != CommunicationState::Faulted) state_ = CommunicationState::Closed;
    session = std::move(session_);
  }
  if (session) session->Abort();
  correlator_.FailAll(std::make_exception_ptr(CommunicationException("The session to '" + address_ + "' was aborted.")));
}

// Ends the callback thread; the callback being served finishes, those still queued are dropped.
// Moving worker_ out under the lock means a second caller finds nothing to join. The join happens
// unlocked because the worker needs mutex_ to see stopping_.
void ClientSession::StopWorker() noexcept {
  std::thread worker;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    pendingCallbacks_.clear();
    worker = std::move(worker_);
  }
  ready_.notify_all();
  if (!worker.joinable()) return;
  // Close may be called from a callback, on the worker itself.
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();
  } else {
    worker.join();
  }
}

void ClientSession::OnMessage(Channels::IDuplexSessionChannel&, Message message) {
  if (!message.Headers().RelatesTo().empty()) {
    (void)correlator_.Complete(std::move(message));  // a late reply, after its call timed out, is dropped
    return;
  }
  if (message.IsFault()) {
    // A fault is never a callback: one without a:RelatesTo (Mono's service
    // sends its faults so) answers the oldest call, as a session's calls
    // are answered in order; with none waiting it is dropped.
    (void)correlator_.CompleteOldest(std::move(message));
    return;
  }
  const std::lock_guard lock(mutex_);
  if (stopping_) return;
  pendingCallbacks_.push_back(std::move(message));
  // The thread starts with the first callback, so a session that gets none has no worker. Testing
  // stopping_ under the same lock keeps a new thread from starting after StopWorker took the old
  // one.
  if (!worker_.joinable()) worker_ = std::thread([this] { ServeCallbacks(); });
  ready_.notify_all();
}

void ClientSession::OnClosed(Channels::IDuplexSessionChannel&, std::exception_ptr error) noexcept {
  bool byPeer = false;
  {
    const std::lock_guard lock(mutex_);
    // Close and Abort change the state before they touch the transport, so a state still open here
    // means the end came from the other side.
    if (state_ == CommunicationState::Opened || state_ == CommunicationState::Opening) {
      // Not closed here: the service vanished, or ended the session itself.
      byPeer = true;
      state_ = CommunicationState::Faulted;
      failure_ = error ? error
                       : std::make_exception_ptr(CommunicationException(
                             "The service at '" + address_ + "' closed the session."));
    }
  }
  if (byPeer) {
    correlator_.FailAll(std::make_exception_ptr(CommunicationException(
        "The session to '" + address_ + "' ended while the call waited for its reply.", CauseOf(error))));
  }
  ready_.notify_all();
}

void ClientSession::ServeCallbacks() {
  for (;;) {
    std::optional<Message> request;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !pendingCallbacks_.empty(); });
      if (stopping_) return;
      request.emplace(std::move(pendingCallbacks_.front()));
      pendingCallbacks_.pop_front();
    }
    // Runs unlocked, so that further callbacks can be queued and the callback can make calls on
    // this session.
    ServeCallback(*request);
  }
}

void ClientSession::ServeCallback(const Message& request) {
  std::optional<Message> reply;
  // A callback is one-way if it has no MessageID or if the contract says so. An action the
  // contract does not know leaves operation null, so with a MessageID the dispatcher's answer is
  // still sent.
  bool oneWay = request.Headers().MessageId().empty();
  if (callbacks_ != nullptr) {
    const OperationDescription* operation =
        callbacks_->Description().FindOperationByAction(request.Headers().Action());
    oneWay = oneWay || (operation != nullptr && operation->IsOneWay());
    try {
      reply.emplace(callbacks_->DispatchMessage(request));
    } catch (const std::exception&) {
      return;  // the dispatcher is not set up: nothing to answer with
    }
  } else {
    reply.emplace(Message::CreateMessage(
        binding_.MessageVersion(),
        MessageFault::CreateFault(FaultCode("ActionNotSupported"),
                                  FaultReason("The client of '" + address_ +
                                              "' serves no callbacks: it was made without a callback object.")),
        ""));
    // Without it the service could not tell which callback this fault answers.
    reply->Headers().SetRelatesTo(request.Headers().MessageId());
  }
  if (oneWay) return;
  std::shared_ptr<Channels::IDuplexSessionChannel> session;
  {
    const std::lock_guard lock(mutex_);
    // Read only now, since Abort may have taken the session away while the callback ran.
    session = session_;
  }
  if (!session) return;
  try {
    session->Send(*reply);
  } catch (const std::exception&) {
    // The session broke: OnClosed reports it.
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
