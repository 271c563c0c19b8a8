// ClientSession: the client's side of one session (net.tcp): the calls of
// a ChannelFactory travel on it, and the callbacks of a duplex service come
// back on it.
//
//   auto session = std::make_shared<ClientSession>(binding, address, &callbackDispatcher);
//   session->Open(opener);                   // the transport's session, with this as its receiver
//   Message reply = session->Request(request);
//
// Requests carry a MessageID; their replies (a:RelatesTo) are matched by
// a ReplyCorrelator on the transport's thread, so a call may wait for its
// reply while the service's callbacks are being served. A reply that does
// not come within the binding's SendTimeout is TimeoutException.
//
// A message without a:RelatesTo is a callback: it is served by the
// callback dispatcher (whose error handlers turn a callback's exception
// into its typed fault), one after another in the order they came, on a
// worker of the session (never the transport's thread, which must go on
// reading the replies of the calls the callback may make). Its reply is
// sent back unless the callback is one-way. A session without a callback
// dispatcher answers a callback with a fault.
//
// When the session fails (the service vanished) or the service ends it,
// the calls waiting fail with CommunicationException, and later calls with
// CommunicationObjectFaultedException; after Close they are
// CommunicationException.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "valdra/platform/servicemodel/CommunicationState.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/IRequestChannel.h"
#include "valdra/platform/servicemodel/channels/internal/ReplyCorrelator.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {
class ChannelDispatcher;
}

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

class ClientSession final : public Channels::IDuplexSessionReceiver,
                            public Channels::IRequestChannel,
                            public std::enable_shared_from_this<ClientSession> {
 public:
  // Opener: opens the transport's session to the address and makes
  // `receiver` its receiver (TcpSessionConnector::Connect, or a test's pair).
  using Opener = std::function<std::shared_ptr<Channels::IDuplexSessionChannel>(
      std::shared_ptr<Channels::IDuplexSessionReceiver> receiver)>;

  // A session to `address` over `binding` (copied), its callbacks served
  // by `callbacks` (not owned; may be null) until it is closed.
  ClientSession(const Channels::Binding& binding, std::string address, const ChannelDispatcher* callbacks);
  ~ClientSession() override;
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Open: opens the session through `opener`; what it throws passes
  // through and leaves the session Faulted.
  void Open(const Opener& opener);
  CommunicationState State() const noexcept;

  // IRequestChannel.
  const Channels::Binding& ChannelBinding() const noexcept override { return binding_; }
  const std::string& Address() const noexcept override { return address_; }
  Channels::Message Request(const Channels::Message& request) override;
  void SetEventSink(std::shared_ptr<Channels::ITransportEventSink> sink) override;
  // Close: ends the session cleanly within the binding's CloseTimeout, and
  // waits for the callback being served.
  void Close() noexcept override;

  // SendOneWay: sends `message` and returns once it is written.
  void SendOneWay(const Channels::Message& message) override;
  // Abort: drops the session at once.
  void Abort() noexcept;

  // IDuplexSessionReceiver.
  void OnMessage(Channels::IDuplexSessionChannel& session, Channels::Message message) override;
  void OnClosed(Channels::IDuplexSessionChannel& session, std::exception_ptr error) noexcept override;

  const std::shared_ptr<Channels::ITransportEventSink>& EventSink() const noexcept { return sink_; }

 private:
  std::shared_ptr<Channels::IDuplexSessionChannel> RequireOpen();
  void ServeCallbacks();
  void ServeCallback(const Channels::Message& request);
  void StopWorker() noexcept;

  Channels::Binding binding_;
  std::string address_;
  const ChannelDispatcher* callbacks_;
  std::shared_ptr<Channels::ITransportEventSink> sink_;
  Channels::internal::ReplyCorrelator correlator_;

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  CommunicationState state_ = CommunicationState::Created;
  std::exception_ptr failure_;
  std::shared_ptr<Channels::IDuplexSessionChannel> session_;
  std::deque<Channels::Message> pendingCallbacks_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
