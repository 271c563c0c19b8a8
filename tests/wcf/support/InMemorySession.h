// InMemorySession: one end of a pair of connected sessions in memory, for
// the tests of what runs above a session transport. It behaves as the
// net.tcp transport does: each Send reaches the other end's receiver in
// order, on a thread of that end's own, as a message read back from its
// text (so that only what the wire carries arrives); OnMessage calls come
// one at a time, and OnClosed is the last call.
//
//   auto [client, service] = InMemorySession::Connect(clientReceiver, acceptor);
//   client->Send(request);      // the service's receiver gets it
//   service->Abort();           // the client's receiver gets OnClosed(CommunicationException)
//
// Close ends both ends cleanly (OnClosed(null) on both); Abort ends them
// at once: the other end's receiver gets a CommunicationException, this
// end's null. Send after the end is CommunicationException, or
// CommunicationObjectFaultedException when the other end aborted.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"

namespace TestSessions {

namespace Channels = Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

class InMemorySession final : public Channels::IDuplexSessionChannel,
                              public std::enable_shared_from_this<InMemorySession> {
 public:
  using Acceptor = std::function<std::shared_ptr<Channels::IDuplexSessionReceiver>(
      std::shared_ptr<Channels::IDuplexSessionChannel>)>;

  // Connect: a client end whose messages go to `clientReceiver`, and a
  // service end whose receiver `acceptor` makes (as a listener does).
  static std::pair<std::shared_ptr<InMemorySession>, std::shared_ptr<InMemorySession>> Connect(
      std::shared_ptr<Channels::IDuplexSessionReceiver> clientReceiver, const Acceptor& acceptor);

  InMemorySession(std::string via, std::string remoteAddress);
  ~InMemorySession() override;

  void Send(const Channels::Message& message) override;
  void Close(std::chrono::milliseconds timeout) noexcept override;
  void Abort() noexcept override;
  Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationState State() const noexcept override;
  const std::string& Via() const noexcept override { return via_; }
  const std::string& RemoteAddress() const noexcept override { return remoteAddress_; }
  const std::string& ClientCertificateSubject() const noexcept override { return subject_; }

  // Sent: the messages this end has sent.
  std::size_t Sent() const;

 private:
  struct Event {
    std::optional<Channels::Message> message;  // none: the session ended
    std::exception_ptr error;
  };
  void Start(std::shared_ptr<Channels::IDuplexSessionReceiver> receiver);
  void Deliver(Event event);
  void Run(std::shared_ptr<InMemorySession> self);
  void End(std::exception_ptr forPeer) noexcept;

  std::string via_;
  std::string remoteAddress_;
  std::string subject_;
  std::weak_ptr<InMemorySession> peer_;
  std::shared_ptr<Channels::IDuplexSessionReceiver> receiver_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;
  Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationState state_ =
      Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationState::Opened;
  bool peerAborted_ = false;
  bool ended_ = false;  // the end event is queued: nothing more is
  std::size_t sent_ = 0;
  std::thread thread_;
};

}  // namespace TestSessions
