// ServiceHostBase: a service host: the description of a service, its
// endpoints and, once open, one ChannelDispatcher per endpoint that
// dispatches calls to the service object.
//
//   ServiceHost host(Type::Of<Shop::ShopService>());
//   host.AddServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop");
//   host.Open();
//   Message reply = host.Dispatch("Get", {42});   // the reply or a fault message
//
// Served over HTTP (see channels/http/HttpListener.h for what the transport
// answers itself, and docs/http.md):
//
//   host.AddServiceEndpoint(Type::Of<Shop::IShopService>(), Channels::BasicHttpBinding(),
//                           "http://127.0.0.1:0/shop");
//   host.Open();                                   // listening
//   host.Description().Endpoints()[0]->ListenUri(); // "http://127.0.0.1:40123/shop"
//   host.Close();                                  // calls in flight finish first
//
// Served over net.tcp (see channels/tcp/TcpListener.h and docs/nettcp.md):
// each session's calls are served in order, as AcceptSession says.
//
//   host.AddServiceEndpoint(Type::Of<Shop::IShopService>(),
//                           Channels::NetTcpBinding(Channels::SecurityMode::None), "net.tcp://127.0.0.1:0/shop");
//
// A ServiceMetadataBehavior among the behaviours publishes each HTTP
// endpoint's WSDL at `GET <address>?wsdl` (off without one, as in .NET).
//
// Open, in this order (as .NET's host does):
//   0. each endpoint's contract is checked: a parameter, result or data
//      member of a type no call can carry, or a fault contract whose detail
//      is no data contract, is an InvalidOperationException naming the
//      operation, the member and the type;
//   1. Validate of each service behaviour (Description().Behaviors(), in
//      order), then of each endpoint's behaviours;
//   2. AddBindingParameters of the same, in the same order;
//   3. one ChannelDispatcher per endpoint, with the service instance;
//   4. ApplyDispatchBehavior of each service behaviour, then of each
//      endpoint behaviour (with its endpoint's dispatcher);
//      A contract that declares fault contracts on an endpoint whose
//      dispatcher got no error handler is logged, once, as a warning;
//   5. one listener per endpoint that has a binding, each on a pool of
//      TransportThreadCount() threads: a TcpListener for a binding of the
//      scheme net.tcp (NetTcpBinding), an HttpListener for the others.
// An exception of a behaviour or a listener leaves the host Faulted, with
// no listener running, and passes through.
//
// The host owns its description, behaviours and dispatchers for its life.
// Dispatch may be called from any number of threads once Open returned.
#pragma once

#include "valdra/ToolkitExport.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/CommunicationState.h"
#include "valdra/platform/servicemodel/ServiceDescription.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace internal {
class ServiceSessions;
}

class VALDRA_TOOLKIT_EXPORT ServiceHostBase {
 public:
  virtual ~ServiceHostBase();
  ServiceHostBase(const ServiceHostBase&) = delete;
  ServiceHostBase& operator=(const ServiceHostBase&) = delete;

  ServiceDescription& Description() noexcept { return description_; }
  const ServiceDescription& Description() const noexcept { return description_; }
  CommunicationState State() const noexcept { return state_.load(); }

  // ChannelDispatchers: one per endpoint, in endpoint order; empty until
  // the host opens.
  const std::vector<std::shared_ptr<ChannelDispatcher>>& ChannelDispatchers() const noexcept {
    return channelDispatchers_;
  }

  // AddServiceEndpoint: an endpoint for `contractType`, an interface the
  // service class implements (ArgumentException otherwise), at `address`.
  // InvalidOperationException once the host has started to open.
  ServiceEndpoint& AddServiceEndpoint(
      const Reflection::Type& contractType, std::string address,
      Channels::MessageVersion version = Channels::MessageVersion::Soap12WSAddressing10);

  // AddServiceEndpoint: an endpoint for `contractType` served over
  // `binding` (BasicHttpBinding, Soap12HttpBinding, NetTcpBinding; a copy
  // is kept) at `address`, of the binding's scheme: an http:// or https://
  // address as an HTTP binding's security mode asks, such as
  // "http://127.0.0.1:8080/shop", or a net.tcp:// address for
  // NetTcpBinding ("net.tcp://127.0.0.1:8808/shop", either security mode);
  // port 0 binds an ephemeral port (ServiceEndpoint::ListenUri after Open).
  // Errors as the overload above, and ArgumentException for an address
  // that cannot be parsed or has another scheme.
  ServiceEndpoint& AddServiceEndpoint(const Reflection::Type& contractType, const Channels::Binding& binding,
                                      std::string address);

  // TransportThreadCount: the threads of each endpoint's listener, each
  // serving the connections handed to it (see HttpListener); 0 (the
  // default) is one per core. Set it before Open.
  std::size_t TransportThreadCount() const noexcept { return transportThreads_; }
  void SetTransportThreadCount(std::size_t threads) noexcept { transportThreads_ = threads; }

  // TransportEventSink: where the listeners report refused and failed
  // connections (see Channels::ITransportEventSink). By default a
  // LoggingTransportEventSink, which logs them under the listener's name;
  // null drops them. Setting it reaches listeners already open too.
  const std::shared_ptr<Channels::ITransportEventSink>& TransportEventSink() const noexcept { return transportEvents_; }
  void SetTransportEventSink(std::shared_ptr<Channels::ITransportEventSink> sink);

  // Open: see above. InvalidOperationException when the host is not in
  // the Created state, has no endpoint or a contract no call can carry; CommunicationException when a
  // listener cannot listen at its address or use its TLS files.
  void Open();
  // Close: the host takes no more calls: its listeners stop accepting and
  // answer the calls in flight within their binding's CloseTimeout.
  void Close() noexcept;

  // Dispatch: the call of `operationName` through the first dispatcher
  // whose contract has that operation, invocable, with that many parameters
  // (ChannelDispatcher::Dispatch).
  // InvalidOperationException unless Opened; ArgumentException when no
  // contract of the host has the operation.
  Channels::Message Dispatch(std::string_view operationName, std::span<const Reflection::Object> arguments) const;
  Channels::Message Dispatch(std::string_view operationName,
                             std::initializer_list<Reflection::Object> arguments = {}) const;

  // DispatchMessage: the entry a transport calls for a request message
  // that reached `endpoint` (one of Description().Endpoints()): the reply or
  // fault message to send back, from that endpoint's dispatcher
  // (ChannelDispatcher::DispatchMessage: operation chosen by action, error
  // handlers run as for Dispatch, request errors answered with .NET's
  // faults). For SOAP 1.1 set the request's Headers().Action() from the
  // SOAPAction HTTP header first. reply.IsFault() means HTTP status 500.
  // InvalidOperationException unless Opened; ArgumentException for an
  // endpoint of another host. Thread-safe; never throws for the content of
  // the request.
  Channels::Message DispatchMessage(const ServiceEndpoint& endpoint, const Channels::Message& request) const;

  // AcceptSession: the receiver a session transport (net.tcp) hands the
  // messages of a session opened to `endpoint`: its calls are served in
  // order, each as DispatchMessage serves it, under an OperationContext of
  // the session's peer, and answered on the session. ArgumentException for
  // an endpoint of another host.
  std::shared_ptr<Channels::IDuplexSessionReceiver> AcceptSession(
      const ServiceEndpoint& endpoint, const std::shared_ptr<Channels::IDuplexSessionChannel>& session) const;

 protected:
  explicit ServiceHostBase(const Reflection::Type& serviceType);

  // CreateServiceInstance: the object the dispatchers invoke operations on.
  virtual Reflection::Object CreateServiceInstance() = 0;

 private:
  ServiceDescription description_;
  std::atomic<CommunicationState> state_{CommunicationState::Created};
  std::vector<std::shared_ptr<ChannelDispatcher>> channelDispatchers_;
  // The dispatcher of each endpoint, for the listeners' calls.
  std::unordered_map<const ServiceEndpoint*, const ChannelDispatcher*> dispatcherOf_;
  // The sessions accepted, stopped when the host closes.
  std::unique_ptr<internal::ServiceSessions> sessions_;
  std::size_t transportThreads_ = 0;
  std::shared_ptr<Channels::ITransportEventSink> transportEvents_;
  std::vector<std::unique_ptr<Channels::HttpListener>> listeners_;
  std::vector<std::unique_ptr<Channels::TcpListener>> tcpListeners_;
  ServiceEndpoint& AddEndpoint(std::shared_ptr<ServiceEndpoint> endpoint);
  void OpenListeners();
  void OpenTcpListener(ServiceEndpoint& endpoint);
  void CloseListeners() noexcept;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
