// ChannelFactory<TContract>: the client of a service contract: calls the
// contract's operations on the service at an endpoint address, and returns
// their results or throws their faults, as .NET's ChannelFactory<TContract>
// channels do.
//
//   ChannelFactory<Shop::IShopService> shop(BasicHttpBinding(), "http://127.0.0.1:8080/shop");
//   std::string reply = shop.Call(&Shop::IShopService::Get, 7);      // "order 7"
//   try {
//     shop.Call(&Shop::IShopService::Get, 42);
//   } catch (const FaultException<Shop::NotFoundFault>& fault) {     // the declared fault
//     fault.Detail().Message();
//   }
//
// Call names the operation by the contract's member function, so the
// compiler checks the operation, the arguments and the result type; the
// by-name Invoke is for callers that know the operation only at run time
// (both from ContractCaller).
//
// Over net.tcp (NetTcpBinding, "net.tcp://127.0.0.1:8081/shop") the calls
// travel on one session, opened at the first call and kept (calls from
// several threads share it, each reply matched to its call); the session's
// callbacks need a DuplexChannelFactory. A session that failed (the service
// vanished) fails the calls waiting with CommunicationException and later
// ones with CommunicationObjectFaultedException until Close, after which a
// call opens a new session.
//
// The contract is checked when the factory is made, as a host checks it
// when it opens (see ServiceHostBase): InvalidOperationException for a
// parameter, result or fault detail no call can carry, naming the
// operation, the member and the type.
//
// The operation is found on the contract (ContractDescription); its
// arguments are written and its reply read by
// DataContractOperationFormatter, and the message travels on an
// HttpRequestChannel (keep-alive connections reused, any number of threads
// calling at once, each call on a connection of its own) or on a net.tcp
// session.
//
// What a call throws:
//   FaultException<TDetail>  the reply is a fault whose detail is that of a
//                            FaultContractAttribute::Of<TDetail>() of the
//                            operation (a WCFExceptionFaultBase detail with
//                            its whole inner chain);
//   FaultException<>         any other fault: code, reason and action;
//   the transport's exceptions (HttpRequestChannel, TcpSessionConnector):
//   EndpointNotFoundException, TimeoutException (SendTimeout, 60 s by
//   default), SecurityNegotiationException, QuotaExceededException,
//   ProtocolException (a reply that is not SOAP, or not the operation's
//   response), CommunicationObjectFaultedException, CommunicationException;
//   ArgumentException        no operation of that name (or, for Call, a
//                            member function not declared as an operation),
//                            or arguments that do not fit it (nothing is
//                            sent).
// FaultException, TimeoutException aside, all are CommunicationExceptions.
#pragma once

#include "valdra/ToolkitExport.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/ContractCaller.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/IRequestChannel.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class ChannelDispatcher;
namespace internal {
class ClientSession;
}

// ChannelFactoryBase: what ChannelFactory<TContract> does, for a contract
// known by its Type.
class VALDRA_TOOLKIT_EXPORT ChannelFactoryBase : public ContractCaller {
 public:
  // SessionOpener: opens a session to the factory's address that hands its
  // messages to `receiver`. For net.tcp it is TcpSessionConnector::Connect;
  // a program may carry sessions on a transport of its own.
  using SessionOpener = std::function<std::shared_ptr<Channels::IDuplexSessionChannel>(
      std::shared_ptr<Channels::IDuplexSessionReceiver> receiver)>;

  // A client of `contractType` (a declared interface) at `address`, over
  // `binding` (copied): an http:// or https:// address for the HTTP
  // bindings, a net.tcp:// one for NetTcpBinding. ArgumentException for
  // another type or an address the binding cannot call;
  // InvalidOperationException for a contract the binding cannot carry (a
  // duplex contract over HTTP, see ContractCheck); CommunicationException
  // for TLS files that cannot be used. No connection is made yet.
  ChannelFactoryBase(const Reflection::Type& contractType, const Channels::Binding& binding, std::string address);
  // The same over the sessions `opener` opens, whatever the address.
  ChannelFactoryBase(const Reflection::Type& contractType, const Channels::Binding& binding, std::string address,
                     SessionOpener opener);
  ~ChannelFactoryBase() override;

  const Channels::Binding& Binding() const noexcept { return *binding_; }
  const std::string& Address() const noexcept { return address_; }
  // RequestChannel: the channel the calls travel on (an HttpRequestChannel
  // for an http:// or https:// address; the session, opened now, for
  // net.tcp).
  Channels::IRequestChannel& RequestChannel();
  // SetTransportEventSink: where the channel reports what it warns of (see
  // Channels::ITransportEventSink); by default a LoggingTransportEventSink,
  // which logs it under the channel's name. Null drops it.
  void SetTransportEventSink(std::shared_ptr<Channels::ITransportEventSink> sink);

  // Open: opens the session now (net.tcp; HTTP connects per call). A call
  // opens it too. Errors: the transport's.
  void Open();
  // Close: closes the kept connections or the session; later calls open
  // new ones.
  void Close() noexcept;
  // Abort: drops the session at once, the service untold.
  void Abort() noexcept;

 protected:
  // ContractCaller.
  const Channels::MessageVersion& RequestVersion() const noexcept override;
  std::string RequestTo() const override;
  Channels::Message SendRequest(const Channels::Message& request) override;
  void SendOneWay(const Channels::Message& message) override;

  // SetCallbackDispatcher: the dispatcher of the callbacks the sessions
  // bring (a DuplexChannelFactory's); set before the first session opens.
  void SetCallbackDispatcher(const ChannelDispatcher* dispatcher) noexcept { callbackDispatcher_ = dispatcher; }
  // OnOpening: called before each session opens, under the factory's lock.
  virtual void OnOpening() {}

 private:
  // The open session, opened when there is none (or it was closed).
  std::shared_ptr<internal::ClientSession> Session();

  std::shared_ptr<const Channels::Binding> binding_;
  std::string address_;
  std::shared_ptr<Channels::ITransportEventSink> sink_;
  std::unique_ptr<Channels::IRequestChannel> httpChannel_;  // null for sessions
  SessionOpener opener_;
  const ChannelDispatcher* callbackDispatcher_ = nullptr;
  std::mutex sessionMutex_;
  std::shared_ptr<internal::ClientSession> session_;
};

template <class TContract>
class ChannelFactory : public TypedCaller<TContract, ChannelFactoryBase> {
 public:
  ChannelFactory(const Channels::Binding& binding, std::string address)
      : TypedCaller<TContract, ChannelFactoryBase>(Reflection::Type::Of<TContract>(), binding, std::move(address)) {}
  ChannelFactory(const Channels::Binding& binding, std::string address, ChannelFactoryBase::SessionOpener opener)
      : TypedCaller<TContract, ChannelFactoryBase>(Reflection::Type::Of<TContract>(), binding, std::move(address),
                                                   std::move(opener)) {}
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
