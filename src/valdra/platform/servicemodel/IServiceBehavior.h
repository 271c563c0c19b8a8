// IServiceBehavior: a behaviour that extends a whole service host.
//
// When a ServiceHostBase opens it calls, for each behaviour of its
// description in order: Validate, then AddBindingParameters, then - once its
// channel dispatchers exist - ApplyDispatchBehavior.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <vector>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/channels/BindingParameterCollection.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class ServiceDescription;
class ServiceEndpoint;
class ServiceHostBase;

class VALDRA_TOOLKIT_EXPORT IServiceBehavior {
 public:
  virtual ~IServiceBehavior() = default;

  // DeclareType: the type declaration (an interface), found through the
  // class itself wherever the descriptor is asked for.
  static void DeclareType(Reflection::TypeDeclaration<IServiceBehavior>& type);

  // Validate: checks that the service can run with this behaviour; throws
  // to stop the host from opening.
  virtual void Validate(const ServiceDescription& description, ServiceHostBase& serviceHostBase) = 0;
  // AddBindingParameters: adds what the bindings of `endpoints` need.
  virtual void AddBindingParameters(const ServiceDescription& description, ServiceHostBase& serviceHostBase,
                                    const std::vector<std::shared_ptr<ServiceEndpoint>>& endpoints,
                                    Channels::BindingParameterCollection& parameters) = 0;
  // ApplyDispatchBehavior: changes the host's run-time objects (its channel
  // dispatchers exist now).
  virtual void ApplyDispatchBehavior(const ServiceDescription& description, ServiceHostBase& serviceHostBase) = 0;

 protected:
  IServiceBehavior() = default;
  IServiceBehavior(const IServiceBehavior&) = default;
  IServiceBehavior& operator=(const IServiceBehavior&) = default;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
