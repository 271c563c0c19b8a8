/*
 * Checks a contract, binding and address once at construction and settles there whether calls
 * travel over HTTP or over a session. An HTTP factory holds one channel from the start, while a
 * session factory keeps an opener and connects when a call, Open or RequestChannel first needs it.
 * The send methods branch on whether the HTTP channel exists, and otherwise go through Session(),
 * which reuses or replaces the shared session under a mutex. Close and Abort detach that session,
 * so the next call starts a new one.
 */
#include "valdra/platform/servicemodel/ChannelFactory.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/LoggingTransportEventSink.h"
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpSessionConnector.h"
#include "valdra/platform/servicemodel/internal/ClientSession.h"
#include "valdra/platform/servicemodel/internal/ContractCheck.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace {

// A search limited to position 0 can match only at the start, so this is a case-sensitive prefix
// test.
bool IsTcpAddress(const std::string& address) { return address.rfind("net.tcp://", 0) == 0; }

// The opener of net.tcp sessions: the transport's connector.
ChannelFactoryBase::SessionOpener TcpOpener(std::shared_ptr<const Channels::Binding> binding, std::string address,
                                            std::shared_ptr<Channels::ITransportEventSink>* sink) {
  // The sink is captured by pointer and read at each connect, so one set after construction still
  // applies. It points into the factory, which must outlive this opener.
  return [binding = std::move(binding), address = std::move(address),
          sink](std::shared_ptr<Channels::IDuplexSessionReceiver> receiver) {
    return Channels::TcpSessionConnector::Connect(*binding, address, std::move(receiver), *sink);
  };
}

}  // namespace

ChannelFactoryBase::ChannelFactoryBase(const Reflection::Type& contractType, const Channels::Binding& binding,
                                       std::string address)
    : ChannelFactoryBase(contractType, binding, address, nullptr) {}

ChannelFactoryBase::ChannelFactoryBase(const Reflection::Type& contractType, const Channels::Binding& binding,
                                       std::string address, SessionOpener opener)
    : ContractCaller(contractType),
      binding_(std::make_shared<const Channels::Binding>(binding)),
      address_(std::move(address)),
      sink_(LoggingTransportEventSink::Instance()),
      opener_(std::move(opener)) {
  // Refuses a type that is no contract, or a contract no call can carry,
  // now rather than at the first call.
  internal::ContractCheck::RequireCarriable(contractType);
  const bool sessions = opener_ || IsTcpAddress(address_);
  if (sessions && !internal::ContractCheck::HasSessions(binding)) {
    throw ArgumentException("The binding " + binding.Name() + " carries no sessions; the address '" + address_ +
                                "' needs NetTcpBinding.",
                            "binding");
  }
  internal::ContractCheck::RequireFit(contractType, binding_.get());
  if (!sessions) {
    httpChannel_ = std::make_unique<Channels::HttpRequestChannel>(binding, address_, sink_);
  } else if (!opener_) {
    if (binding.Scheme() != "net.tcp") {
      throw ArgumentException("The address '" + address_ + "' needs NetTcpBinding.", "address");
    }
    opener_ = TcpOpener(binding_, address_, &sink_);
  }
}

ChannelFactoryBase::~ChannelFactoryBase() { Close(); }

void ChannelFactoryBase::SetTransportEventSink(std::shared_ptr<Channels::ITransportEventSink> sink) {
  const std::lock_guard lock(sessionMutex_);
  sink_ = sink;
  if (httpChannel_) httpChannel_->SetEventSink(sink);
  if (session_) session_->SetEventSink(std::move(sink));
}

// A faulted session is returned as it is, so calls keep failing until Close; only a missing or
// closed one is replaced. The lock is held through Open, so concurrent first calls share one
// session.
std::shared_ptr<internal::ClientSession> ChannelFactoryBase::Session() {
  const std::lock_guard lock(sessionMutex_);
  if (session_ && session_->State() != CommunicationState::Closed) return session_;
  // Runs before callbackDispatcher_ is read, so an override can still set it. An override must not
  // call anything that takes sessionMutex_, which is not recursive.
  OnOpening();
  auto session = std::make_shared<internal::ClientSession>(*binding_, address_, callbackDispatcher_);
  session->SetEventSink(sink_);
  session_ = session;  // kept when Open fails: the calls see it Faulted until Close
  session->Open(opener_);
  return session;
}

Channels::IRequestChannel& ChannelFactoryBase::RequestChannel() {
  if (httpChannel_) return *httpChannel_;
  return *Session();
}

void ChannelFactoryBase::Open() {
  if (!httpChannel_) (void)Session();
}

void ChannelFactoryBase::Close() noexcept {
  if (httpChannel_) httpChannel_->Close();
  std::shared_ptr<internal::ClientSession> session;
  {
    // The lock covers only the detaching, so closing does not hold up other callers; calls in
    // progress keep the session alive through their own shared_ptr.
    const std::lock_guard lock(sessionMutex_);
    session = std::move(session_);
  }
  if (session) session->Close();
}

// Does nothing over HTTP, where session_ is never set.
void ChannelFactoryBase::Abort() noexcept {
  std::shared_ptr<internal::ClientSession> session;
  {
    const std::lock_guard lock(sessionMutex_);
    session = std::move(session_);
  }
  if (session) session->Abort();
}

const Channels::MessageVersion& ChannelFactoryBase::RequestVersion() const noexcept {
  return binding_->MessageVersion();
}

std::string ChannelFactoryBase::RequestTo() const { return address_; }

Channels::Message ChannelFactoryBase::SendRequest(const Channels::Message& request) {
  if (httpChannel_) return httpChannel_->Request(request);
  return Session()->Request(request);
}

void ChannelFactoryBase::SendOneWay(const Channels::Message& message) {
  if (httpChannel_) {
    httpChannel_->SendOneWay(message);
    return;
  }
  Session()->SendOneWay(message);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
