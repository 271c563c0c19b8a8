/*
 * Carries messages between two linked ends through a queue and a thread per end. Send and End put
 * events into the peer's queue through Deliver, and Run takes them out in order and calls the
 * receiver until it meets an end event. Each end's mutex guards its queue and state, and is
 * released before receivers or the peer are called. Connect must link both ends before starting
 * either.
 */
#include "wcf/support/InMemorySession.h"

#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace TestSessions {

using Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException;
using Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationObjectFaultedException;
using Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationState;
using Channels::Message;

std::pair<std::shared_ptr<InMemorySession>, std::shared_ptr<InMemorySession>> InMemorySession::Connect(
    std::shared_ptr<Channels::IDuplexSessionReceiver> clientReceiver, const Acceptor& acceptor) {
  auto client = std::make_shared<InMemorySession>("net.tcp://in-memory/service", "in-memory:1");
  auto service = std::make_shared<InMemorySession>("net.tcp://in-memory/service", "in-memory:2");
  // The links go in before either Start, since the acceptor may already send; such messages wait
  // in the client's queue until its thread runs. They are weak, so the ends don't keep each other
  // alive.
  client->peer_ = service;
  service->peer_ = client;
  service->Start(acceptor(service));
  client->Start(std::move(clientReceiver));
  return {client, service};
}

InMemorySession::InMemorySession(std::string via, std::string remoteAddress)
    : via_(std::move(via)), remoteAddress_(std::move(remoteAddress)) {}

InMemorySession::~InMemorySession() {
  if (!thread_.joinable()) return;
  // The delivery thread holds the session until it delivered the end: the
  // last reference may go there.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void InMemorySession::Start(std::shared_ptr<Channels::IDuplexSessionReceiver> receiver) {
  receiver_ = std::move(receiver);
  // The thread's own reference keeps the session alive, even with no outside owner, until an end
  // event is delivered.
  thread_ = std::thread([this, self = shared_from_this()]() mutable { Run(std::move(self)); });
}

void InMemorySession::Run(std::shared_ptr<InMemorySession> self) {
  for (;;) {
    Event event;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !events_.empty(); });
      event = std::move(events_.front());
      events_.pop_front();
    }
    if (event.message) {
      receiver_->OnMessage(*this, std::move(*event.message));
      continue;
    }
    {
      const std::lock_guard lock(mutex_);
      state_ = event.error ? CommunicationState::Faulted : CommunicationState::Closed;
    }
    receiver_->OnClosed(*this, event.error);
    // As the transport does: the receiver is let go after its last call.
    receiver_.reset();
    self.reset();  // may be the last reference: nothing of this is used below
    return;
  }
}

void InMemorySession::Deliver(Event event) {
  const std::lock_guard lock(mutex_);
  // The first end event wins: after a Close, a later Abort from the peer is dropped and
  // peerAborted_ stays false.
  if (ended_) return;
  if (!event.message) {
    ended_ = true;
    if (event.error) peerAborted_ = true;
  }
  events_.push_back(std::move(event));
  ready_.notify_one();
}

void InMemorySession::Send(const Message& message) {
  {
    const std::lock_guard lock(mutex_);
    // Tested before ended_, because an abort by the peer sets both and needs the more specific
    // exception.
    if (peerAborted_) {
      throw CommunicationObjectFaultedException::ForObject("System.ServiceModel.Channels.ServiceChannel");
    }
    if (ended_ || state_ != CommunicationState::Opened) throw CommunicationException("The session is closed.");
    ++sent_;
  }
  const auto peer = peer_.lock();
  if (!peer) throw CommunicationException("The other end of the session is gone.");
  // What the wire carries, read back as the other end reads it.
  peer->Deliver(Event{Message::ReadFrom(message.ToXml()), nullptr});
}

void InMemorySession::End(std::exception_ptr forPeer) noexcept {
  // Both ends get the event through their queues, so messages already queued are still delivered
  // before OnClosed.
  if (const auto peer = peer_.lock()) peer->Deliver(Event{std::nullopt, forPeer});
  Deliver(Event{std::nullopt, nullptr});
}

void InMemorySession::Close(std::chrono::milliseconds) noexcept { End(nullptr); }

void InMemorySession::Abort() noexcept {
  End(std::make_exception_ptr(CommunicationException(
      "The socket connection was aborted: the other end of the session dropped it.")));
}

CommunicationState InMemorySession::State() const noexcept {
  const std::lock_guard lock(mutex_);
  // Once the end is queued the state reads Closed, even while Run is still delivering earlier
  // messages; after a peer's abort it turns Faulted when Run reaches the event.
  return ended_ && state_ == CommunicationState::Opened ? CommunicationState::Closed : state_;
}

std::size_t InMemorySession::Sent() const {
  const std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace TestSessions
