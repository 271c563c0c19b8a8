// DuplexClientEndpoint: the client end of a duplex contract: the endpoint
// it calls and the object that serves the service's callbacks.
//
//   auto client = std::make_shared<Shop::ShopClient>();          // implements IShopCallback
//   DuplexClientEndpoint endpoint(Object::FromShared(client),
//       ServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop",
//                       MessageVersion::Soap12WSAddressing10, &Type::Of<Shop::IShopCallback>()));
//   endpoint.Open();
//   Message reply = endpoint.DispatchCallback("StockChanged", {42});
//
// Every attribute of the callback object's class that is an
// IEndpointBehavior (such as
// `.Attribute(WCFCallbackErrorHandlerBehaviorAttribute(type.DeclaredType()))`)
// joins the endpoint's behaviours when the client endpoint is made, before
// those added later. Open calls, for each endpoint behaviour in order,
// Validate, then AddBindingParameters, then ApplyClientBehavior with the
// client runtime, whose CallbackDispatchRuntime().ChannelDispatcher() is the
// dispatcher that serves the callbacks. An exception of a behaviour leaves
// the endpoint Faulted and passes through.
#pragma once

#include "valdra/ToolkitExport.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/ClientRuntime.h"
#include "valdra/platform/servicemodel/CommunicationState.h"
#include "valdra/platform/servicemodel/ServiceEndpoint.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT DuplexClientEndpoint {
 public:
  // ArgumentNullException for a null callback object; ArgumentException
  // when the endpoint has no callback contract or the object does not
  // implement it (checked in that order).
  DuplexClientEndpoint(Reflection::Object callbackInstance, ServiceEndpoint endpoint);
  DuplexClientEndpoint(const DuplexClientEndpoint&) = delete;
  DuplexClientEndpoint& operator=(const DuplexClientEndpoint&) = delete;

  ServiceEndpoint& Endpoint() noexcept { return endpoint_; }
  const Reflection::Object& CallbackInstance() const noexcept { return callbackInstance_; }
  CommunicationState State() const noexcept { return state_; }
  // Runtime: the client runtime handed to the endpoint behaviours.
  ClientRuntime& Runtime() noexcept { return runtime_; }
  // CallbackDispatcher: the dispatcher of the callbacks.
  ChannelDispatcher& CallbackDispatcher() noexcept { return callbackDispatcher_; }

  // Open: see above. InvalidOperationException unless Created.
  void Open();
  void Close() noexcept { state_ = CommunicationState::Closed; }

  // DispatchCallback: a callback from the service, dispatched to the
  // callback object (ChannelDispatcher::Dispatch). InvalidOperationException
  // unless Opened.
  Channels::Message DispatchCallback(std::string_view operationName,
                                     std::span<const Reflection::Object> arguments) const;
  Channels::Message DispatchCallback(std::string_view operationName,
                                     std::initializer_list<Reflection::Object> arguments = {}) const;

 private:
  static Reflection::Object RequireCallbackInstance(Reflection::Object callbackInstance);
  static const Reflection::Type& CallbackContractOf(const ServiceEndpoint& endpoint);

  Reflection::Object callbackInstance_;
  ServiceEndpoint endpoint_;
  ChannelDispatcher callbackDispatcher_;
  ClientRuntime runtime_;
  CommunicationState state_ = CommunicationState::Created;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
