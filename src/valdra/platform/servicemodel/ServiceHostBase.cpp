/*
 * Takes a service from a list of endpoints to running listeners and routes calls to the dispatcher
 * of their endpoint. AddServiceEndpoint works only while the state is Created; Open then checks
 * contracts, runs the behaviours, builds one dispatcher per endpoint and starts the listeners
 * last. HTTP requests reach DispatchMessage through a handler lambda, net.tcp sessions enter
 * through AcceptSession, and in-process callers use Dispatch. The atomic state_ gates both
 * dispatch methods, and dispatcherOf_ finds a dispatcher by the identity of its endpoint object.
 * Close shuts the listeners before the sessions and marks the host Closed last.
 */
#include "valdra/platform/servicemodel/ServiceHostBase.h"

#include <mutex>
#include <optional>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/LoggingTransportEventSink.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceMetadataBehavior.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/http/internal/SoapHttpHandler.h"
#include "valdra/platform/servicemodel/internal/ContractCheck.h"
#include "valdra/platform/servicemodel/internal/ServiceSession.h"
#include "valdra/platform/servicemodel/internal/ServiceSessions.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::BindingParameterCollection;
using Channels::Message;
using Channels::MessageVersion;
using Reflection::MethodInfo;
using Reflection::Object;
using Reflection::Type;

namespace {

// One ServiceMetadataBehavior that serves this endpoint is enough; one that does not serve it
// leaves the search going, so several can each cover different endpoints.
bool PublishesMetadata(const ServiceDescription& description, const ServiceEndpoint& endpoint) {
  for (const auto& behavior : description.Behaviors()) {
    const auto* metadata = dynamic_cast<const ServiceMetadataBehavior*>(behavior.get());
    if (metadata != nullptr && metadata->Serves(endpoint)) return true;
  }
  return false;
}

// OneWayContract: the endpoint's contract when it has a one-way operation,
// else null, so that the calls of other contracts look for none.
const ContractDescription* OneWayContract(const ServiceEndpoint& endpoint) {
  const ContractDescription& contract = ContractDescription::GetContract(endpoint.ContractType());
  for (const OperationDescription& operation : contract.Operations()) {
    if (operation.IsOneWay()) return &contract;
  }
  return nullptr;
}

// EndpointMetadata: the WSDL of one endpoint, made on the first GET (the
// port of an ephemeral address is known only once its listener is open)
// and kept. The listener's ListenUri is safe to read from its threads; the
// endpoint's is set after Open returns, so it is not read here.
struct EndpointMetadata {
  const ServiceDescription* description;
  const ServiceEndpoint* endpoint;
  // Not owned: the listener holds the handler, whose provider shares this struct, so an owning
  // pointer back would form a cycle and neither would be freed.
  const Channels::HttpListener* listener = nullptr;  // set before the listener opens
  std::mutex mutex;
  std::optional<std::string> document;

  std::string Document() {
    // Held during the export too, so GETs that arrive together wait and share one document. If the
    // export throws, the document stays empty and the next GET tries again.
    const std::lock_guard lock(mutex);
    if (!document) document = WsdlExporter::ExportWsdl(*description, *endpoint, listener->ListenUri());
    return *document;
  }
};

}  // namespace

// ServiceSessions is only forward declared in the header, so the constructor and destructor, which
// create and delete it through a unique_ptr, have to be defined here, where the type is complete.
ServiceHostBase::ServiceHostBase(const Reflection::Type& serviceType)
    : description_(serviceType),
      sessions_(std::make_unique<internal::ServiceSessions>()),
      transportEvents_(LoggingTransportEventSink::Instance()) {}

// The stored sink is what listeners opened later receive; the loops hand it to those already
// running.
void ServiceHostBase::SetTransportEventSink(std::shared_ptr<Channels::ITransportEventSink> sink) {
  transportEvents_ = std::move(sink);
  for (auto& listener : listeners_) listener->SetEventSink(transportEvents_);
  for (auto& listener : tcpListeners_) listener->SetEventSink(transportEvents_);
}

// The listeners go first, then the sessions' workers: their calls in
// flight use the dispatchers.
ServiceHostBase::~ServiceHostBase() {
  CloseListeners();
  sessions_->StopAll();
}

// The endpoint gets no binding, so OpenListeners passes over it and it is reached only by calls
// made in-process.
ServiceEndpoint& ServiceHostBase::AddServiceEndpoint(const Reflection::Type& contractType, std::string address,
                                                     Channels::MessageVersion version) {
  return AddEndpoint(std::make_shared<ServiceEndpoint>(contractType, std::move(address), version));
}

ServiceEndpoint& ServiceHostBase::AddEndpoint(std::shared_ptr<ServiceEndpoint> endpoint) {
  // Any state but Created refuses, so a Closed or Faulted host takes no endpoints either.
  if (state_ != CommunicationState::Created) {
    throw InvalidOperationException("Endpoints can only be added to a host that has not been opened.");
  }
  const Type& contractType = endpoint->ContractType();
  // The contract must be assignable from the service class, not the reverse: IShopService accepts
  // a ShopService that implements it.
  if (!contractType.IsAssignableFrom(description_.ServiceType())) {
    throw ArgumentException("The service type '" + description_.ServiceType().FullName() +
                                "' does not implement the contract '" + contractType.FullName() + "'.",
                            "contractType");
  }
  // The description shares ownership of the endpoint, which lives on the heap, so the reference
  // returned stays valid when the vector grows with later endpoints.
  description_.Endpoints().push_back(endpoint);
  return *endpoint;
}

ServiceEndpoint& ServiceHostBase::AddServiceEndpoint(const Type& contractType, const Channels::Binding& binding,
                                                     std::string address) {
  const auto url = Channels::internal::HttpUrl::Parse(address);
  if (url.Scheme() != binding.Scheme()) {
    throw ArgumentException("The address '" + address + "' does not use the scheme " + std::string(binding.Scheme()) +
                                " of the binding " + binding.Name() + ".",
                            "address");
  }
  return AddEndpoint(std::make_shared<ServiceEndpoint>(contractType, binding, std::move(address)));
}

void ServiceHostBase::OpenListeners() {
  for (const auto& endpoint : description_.Endpoints()) {
    if (!endpoint->Binding()) continue;
    if (endpoint->Binding()->Scheme() == "net.tcp") {
      OpenTcpListener(*endpoint);
      continue;
    }
    const auto url = Channels::internal::HttpUrl::Parse(endpoint->Address());
    // The handler keeps a plain pointer because DispatchMessage looks endpoints up by identity;
    // the description keeps the object alive.
    const ServiceEndpoint* served = endpoint.get();
    std::shared_ptr<EndpointMetadata> metadata;
    Channels::internal::SoapHttpHandler::MetadataProvider provider;
    // Without such a behaviour both metadata and provider stay empty, and the handler is given an
    // empty provider.
    if (PublishesMetadata(description_, *endpoint)) {
      metadata = std::make_shared<EndpointMetadata>();
      metadata->description = &description_;
      metadata->endpoint = served;
      provider = [metadata] { return metadata->Document(); };
    }
    Channels::internal::SoapHttpHandler handler(
        *endpoint->Binding(), url.Path(),
        [this, served, oneWay = OneWayContract(*endpoint)](
            Message request, const Channels::HttpListenerRequest& http) -> std::optional<Message> {
          // The scope lasts until the lambda returns, so the service method runs with the caller's
          // address and certificate subject in its context.
          const OperationContext context(http.RemoteAddress, http.ClientCertificateSubject);
          const OperationContext::Scope scope(context);
          Message reply = DispatchMessage(*served, request);
          // A one-way operation answers nothing, not even its fault.
          if (oneWay) {
            // The request was passed by const reference, so its action can still be read after the
            // dispatch. An action that matches no operation gives null here, and the fault for it
            // is sent back as the reply.
            const OperationDescription* operation = oneWay->FindOperationByAction(request.Headers().Action());
            if (operation != nullptr && operation->IsOneWay()) return std::nullopt;
          }
          return reply;
        },
        std::move(provider));
    auto listener = std::make_unique<Channels::HttpListener>(endpoint->Address(), *endpoint->Binding(),
                                                             std::move(handler), transportThreads_);
    // The listener pointer and the sink are both set before Open, because the listener's threads
    // may serve a request as soon as it is listening.
    if (metadata) metadata->listener = listener.get();
    listener->SetEventSink(transportEvents_);
    listener->Open();
    // Only after Open is the real port known: an address with port 0 becomes one with the port
    // that was bound.
    endpoint->SetListenUri(listener->ListenUri());
    // Stored only once open. A listener whose Open throws is destroyed by its own unique_ptr, and
    // Open's handler closes those stored before it.
    listeners_.push_back(std::move(listener));
  }
}

// OpenTcpListener: a net.tcp endpoint's listener, whose sessions are
// served as AcceptSession serves them.
void ServiceHostBase::OpenTcpListener(ServiceEndpoint& endpoint) {
  const ServiceEndpoint* served = &endpoint;
  // The callback uses this and the endpoint by pointer, so the listener must be closed before
  // either goes; the destructor sees to that.
  auto listener = std::make_unique<Channels::TcpListener>(
      endpoint.Address(), *endpoint.Binding(),
      [this, served](std::shared_ptr<Channels::IDuplexSessionChannel> session) {
        return AcceptSession(*served, session);
      },
      transportThreads_);
  listener->SetEventSink(transportEvents_);
  listener->Open();
  endpoint.SetListenUri(listener->ListenUri());
  tcpListeners_.push_back(std::move(listener));
}

// Emptying the vectors lets this run again without effect, as when the destructor follows Close.
void ServiceHostBase::CloseListeners() noexcept {
  for (auto& listener : listeners_) listener->Close();
  for (auto& listener : tcpListeners_) listener->Close();
  listeners_.clear();
  tcpListeners_.clear();
}

void ServiceHostBase::Open() {
  // Opening is a one-time step: a host that is Closed, or Faulted by an earlier attempt, is
  // refused as well.
  if (state_ != CommunicationState::Created) {
    throw InvalidOperationException("Only a host that has not been opened can be opened.");
  }
  if (description_.Endpoints().empty()) {
    throw InvalidOperationException("The host of '" + description_.ServiceType().FullName() + "' has no endpoint.");
  }
  // Set before any behaviour runs, so a behaviour that calls AddServiceEndpoint gets an exception
  // and the endpoint list cannot grow that way during the loops below.
  state_ = CommunicationState::Opening;
  try {
    const auto& behaviors = description_.Behaviors();
    const auto& endpoints = description_.Endpoints();
    for (const auto& endpoint : endpoints) {
      internal::ContractCheck::RequireCarriable(endpoint->ContractType());
      // The binding is null for an in-process endpoint, so RequireFit is called with null in that
      // case.
      internal::ContractCheck::RequireFit(endpoint->ContractType(), endpoint->Binding().get());
    }
    for (const auto& behavior : behaviors) behavior->Validate(description_, *this);
    for (const auto& endpoint : endpoints) {
      for (const auto& behavior : endpoint->Behaviors()) behavior->Validate(*endpoint);
    }
    Channels::BindingParameterCollection parameters;
    for (const auto& behavior : behaviors) behavior->AddBindingParameters(description_, *this, endpoints, parameters);
    for (const auto& endpoint : endpoints) {
      for (const auto& behavior : endpoint->Behaviors()) behavior->AddBindingParameters(*endpoint, parameters);
    }
    // Made after every Validate has passed, so a rejected description never constructs the service
    // object. All dispatchers are given this one instance.
    const Reflection::Object instance = CreateServiceInstance();
    for (const auto& endpoint : endpoints) {
      auto dispatcher = std::make_shared<ChannelDispatcher>(endpoint->ContractType(), endpoint->Address(),
                                                            endpoint->Version());
      dispatcher->SetInstance(instance);
      // The raw pointer is taken before the move below and stays valid because channelDispatchers_
      // owns the dispatcher.
      dispatcherOf_[endpoint.get()] = dispatcher.get();
      channelDispatchers_.push_back(std::move(dispatcher));
    }
    // All dispatchers exist by now, so a service behaviour can reach each of them through the
    // host's ChannelDispatchers().
    for (const auto& behavior : behaviors) behavior->ApplyDispatchBehavior(description_, *this);
    // Endpoint i belongs to dispatcher i, since the loop above appended them in order; the
    // endpoint list must not be reordered or changed in between.
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
      for (const auto& behavior : endpoints[i]->Behaviors()) {
        behavior->ApplyDispatchBehavior(*endpoints[i], channelDispatchers_[i]->EndpointDispatcher());
      }
    }
    // Checked after the behaviours were applied, since they are what may have installed an error
    // handler.
    internal::ContractCheck::WarnUnhandledFaults(description_.ServiceType(), channelDispatchers_);
  } catch (...) {
    state_ = CommunicationState::Faulted;
    throw;
  }
  // Opened first: a listener's first call may come at once.
  state_ = CommunicationState::Opened;
  try {
    OpenListeners();
  } catch (...) {
    // With three endpoints, a failure on the third closes the first two again, so no listener is
    // left running on a Faulted host.
    CloseListeners();
    state_ = CommunicationState::Faulted;
    throw;
  }
}

void ServiceHostBase::Close() noexcept {
  CloseListeners();
  sessions_->StopAll();
  // Stored last, so calls still in flight while the listeners and sessions shut down pass the
  // Opened check in DispatchMessage. A host never opened also ends up Closed and cannot be opened
  // afterwards.
  state_ = CommunicationState::Closed;
}

Channels::Message ServiceHostBase::Dispatch(std::string_view operationName,
                                            std::span<const Reflection::Object> arguments) const {
  // Open fills the dispatchers before it stores Opened, so a thread that reads Opened here also
  // sees them complete and needs no lock.
  if (state_.load() != CommunicationState::Opened) {
    throw InvalidOperationException("The host of '" + description_.ServiceType().FullName() + "' is not open.");
  }
  for (const auto& dispatcher : channelDispatchers_) {
    // As ChannelDispatcher::Dispatch finds it: a method known by name only
    // cannot be invoked, so it does not take the call from a later contract
    // that can.
    if (dispatcher->HasOperation(operationName, arguments.size())) {
      return dispatcher->Dispatch(operationName, arguments);
    }
  }
  throw ArgumentException("No contract of the host of '" + description_.ServiceType().FullName() +
                              "' has an operation '" + std::string(operationName) + "' taking " +
                              std::to_string(arguments.size()) + " argument(s).",
                          "operationName");
}

Channels::Message ServiceHostBase::DispatchMessage(const ServiceEndpoint& endpoint,
                                                   const Channels::Message& request) const {
  if (state_.load() != CommunicationState::Opened) {
    throw InvalidOperationException("The host of '" + description_.ServiceType().FullName() + "' is not open.");
  }
  // The key is the endpoint object itself, so another endpoint with the same address and contract
  // is not found.
  const auto found = dispatcherOf_.find(&endpoint);
  if (found != dispatcherOf_.end()) return found->second->DispatchMessage(request);
  throw ArgumentException("The endpoint at '" + endpoint.Address() + "' is not an endpoint of the host of '" +
                              description_.ServiceType().FullName() + "'.",
                          "endpoint");
}

std::shared_ptr<Channels::IDuplexSessionReceiver> ServiceHostBase::AcceptSession(
    const ServiceEndpoint& endpoint, const std::shared_ptr<Channels::IDuplexSessionChannel>& session) const {
  // Open fills this map, so before that even the host's own endpoints are refused.
  if (dispatcherOf_.find(&endpoint) == dispatcherOf_.end()) {
    throw ArgumentException("The endpoint is not one of this host's.", "endpoint");
  }
  auto accepted = std::make_shared<internal::ServiceSession>(*this, endpoint, session);
  // Registered before it is returned, so that StopAll reaches the session; it holds a reference to
  // this host and must be stopped before the host is gone.
  sessions_->Add(accepted);
  return accepted;
}

Channels::Message ServiceHostBase::Dispatch(std::string_view operationName,
                                            std::initializer_list<Reflection::Object> arguments) const {
  // The span only views the list's array, which lives until the caller's full expression ends and
  // so outlasts the call. The default empty list becomes a call with 0 arguments.
  return Dispatch(operationName, std::span<const Reflection::Object>(arguments.begin(), arguments.size()));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
