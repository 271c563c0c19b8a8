// IEndpointBehavior: a behaviour that extends one endpoint, of a service or
// of a client.
//
// On a service host each endpoint behaviour gets Validate,
// AddBindingParameters and ApplyDispatchBehavior (with the endpoint's
// dispatcher); on a duplex client Validate, AddBindingParameters and
// ApplyClientBehavior (with the client runtime, whose
// CallbackDispatchRuntime serves the callbacks).
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/channels/BindingParameterCollection.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class ClientRuntime;
class EndpointDispatcher;
class ServiceEndpoint;

class VALDRA_TOOLKIT_EXPORT IEndpointBehavior {
 public:
  virtual ~IEndpointBehavior() = default;

  // DeclareType: the type declaration (an interface), found through the
  // class itself wherever the descriptor is asked for.
  static void DeclareType(Reflection::TypeDeclaration<IEndpointBehavior>& type);

  virtual void AddBindingParameters(const ServiceEndpoint& serviceEndpoint,
                                    Channels::BindingParameterCollection& bindingParameters) = 0;
  // ApplyClientBehavior: changes the client's run-time objects.
  virtual void ApplyClientBehavior(const ServiceEndpoint& serviceEndpoint, ClientRuntime& behavior) = 0;
  // ApplyDispatchBehavior: changes a service endpoint's run-time objects.
  virtual void ApplyDispatchBehavior(const ServiceEndpoint& serviceEndpoint, EndpointDispatcher& dispatcher) = 0;
  virtual void Validate(const ServiceEndpoint& serviceEndpoint) = 0;

 protected:
  IEndpointBehavior() = default;
  IEndpointBehavior(const IEndpointBehavior&) = default;
  IEndpointBehavior& operator=(const IEndpointBehavior&) = default;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
