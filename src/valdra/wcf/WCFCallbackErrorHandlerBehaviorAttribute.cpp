/*
 * Registers an error handler on the dispatcher that serves a duplex client's callbacks. The
 * logging and the fault promotion are inherited; what is added here is the client-side hook and
 * the type declaration. Unlike the service-side hook of the base class, this one leaves the
 * service type as the constructor set it.
 */
#include "valdra/wcf/WCFCallbackErrorHandlerBehaviorAttribute.h"

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/ClientRuntime.h"
#include "valdra/platform/servicemodel/ServiceEndpoint.h"

namespace Valdra::Common::Toolkit::WCF {

using namespace Platform::ServiceModel;
using namespace Platform::ServiceModel::Channels;

WCFCallbackErrorHandlerBehaviorAttribute::~WCFCallbackErrorHandlerBehaviorAttribute() = default;

void WCFCallbackErrorHandlerBehaviorAttribute::AddBindingParameters(const ServiceEndpoint&,
                                                                    BindingParameterCollection&) {}

void WCFCallbackErrorHandlerBehaviorAttribute::ApplyClientBehavior(const ServiceEndpoint&, ClientRuntime& behavior) {
  // The list receives this object's own address, not a copy, so the behaviour has to outlive the
  // dispatcher's use of it.
  behavior.CallbackDispatchRuntime().ChannelDispatcher().ErrorHandlers().push_back(this);
}

void WCFCallbackErrorHandlerBehaviorAttribute::ApplyDispatchBehavior(const ServiceEndpoint&, EndpointDispatcher&) {}

void WCFCallbackErrorHandlerBehaviorAttribute::Validate(const ServiceEndpoint&) {}

}  // namespace Valdra::Common::Toolkit::WCF

VALDRA_TYPE_DECLARATION(Valdra::Common::Toolkit::WCF::WCFCallbackErrorHandlerBehaviorAttribute, type) {
  using namespace Valdra::Common::Toolkit;
  type.Bases<WCF::WCFErrorHandlerBehaviorAttribute, Platform::ServiceModel::IEndpointBehavior>()
      .Constructor<const WCF::WCFCallbackErrorHandlerBehaviorAttribute&>();
}
