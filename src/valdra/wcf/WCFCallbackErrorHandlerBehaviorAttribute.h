// WCFCallbackErrorHandlerBehaviorAttribute: the error handling of
// WCFErrorHandlerBehaviorAttribute for the callbacks a duplex client
// serves.
//
// Attach it to the client's callback class - one line:
//
//   VALDRA_TYPE_DECLARATION(Shop::ShopClient, type) {
//     type.Bases<Shop::IShopCallback>()
//         .Attribute(WCFCallbackErrorHandlerBehaviorAttribute(type.DeclaredType()));
//   }
//
// A DuplexClientEndpoint with an object of that class takes it as an
// endpoint behaviour (a copy per endpoint). When it opens, ApplyClientBehavior
// adds the behaviour to the ErrorHandlers of the callback dispatcher
// (behavior.CallbackDispatchRuntime().ChannelDispatcher()). ServiceType stays
// the client type given here, so fault promotion searches that class's
// interfaces. The other endpoint operations do nothing.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/IEndpointBehavior.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"

namespace Valdra::Common::Toolkit::WCF {

class VALDRA_TOOLKIT_EXPORT WCFCallbackErrorHandlerBehaviorAttribute : public WCFErrorHandlerBehaviorAttribute,
                                                 public Platform::ServiceModel::IEndpointBehavior {
 public:
  explicit WCFCallbackErrorHandlerBehaviorAttribute(const Platform::Reflection::Type& clientType) noexcept
      : WCFErrorHandlerBehaviorAttribute(clientType) {}
  WCFCallbackErrorHandlerBehaviorAttribute(const WCFCallbackErrorHandlerBehaviorAttribute&) = default;
  WCFCallbackErrorHandlerBehaviorAttribute& operator=(const WCFCallbackErrorHandlerBehaviorAttribute&) = default;
  ~WCFCallbackErrorHandlerBehaviorAttribute() override;

  using WCFErrorHandlerBehaviorAttribute::AddBindingParameters;
  using WCFErrorHandlerBehaviorAttribute::ApplyDispatchBehavior;
  using WCFErrorHandlerBehaviorAttribute::Validate;

  // IEndpointBehavior.
  void AddBindingParameters(const Platform::ServiceModel::ServiceEndpoint& serviceEndpoint,
                            Platform::ServiceModel::Channels::BindingParameterCollection& bindingParameters) override;
  // ApplyClientBehavior: this object joins the ErrorHandlers of
  // behavior.CallbackDispatchRuntime().ChannelDispatcher().
  void ApplyClientBehavior(const Platform::ServiceModel::ServiceEndpoint& serviceEndpoint,
                           Platform::ServiceModel::ClientRuntime& behavior) override;
  void ApplyDispatchBehavior(const Platform::ServiceModel::ServiceEndpoint& serviceEndpoint,
                             Platform::ServiceModel::EndpointDispatcher& dispatcher) override;
  void Validate(const Platform::ServiceModel::ServiceEndpoint& serviceEndpoint) override;
};

}  // namespace Valdra::Common::Toolkit::WCF
