/*
 * Chooses by an endpoint's binding scheme which of two flags decides whether its WSDL is served.
 */
#include "valdra/platform/servicemodel/ServiceMetadataBehavior.h"

#include "valdra/platform/servicemodel/ServiceEndpoint.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

ServiceMetadataBehavior::~ServiceMetadataBehavior() = default;

bool ServiceMetadataBehavior::Serves(const ServiceEndpoint& endpoint) const noexcept {
  const auto& binding = endpoint.Binding();
  // Tested first because the next line dereferences the binding; an endpoint without one gets no
  // metadata, whatever the flags.
  if (!binding) return false;
  // With only httpGetEnabled_ set, "http" gives true and "https" false.
  return binding->Scheme() == "https" ? httpsGetEnabled_ : httpGetEnabled_;
}

void ServiceMetadataBehavior::Validate(const ServiceDescription&, ServiceHostBase&) {}

void ServiceMetadataBehavior::AddBindingParameters(const ServiceDescription&, ServiceHostBase&,
                                                   const std::vector<std::shared_ptr<ServiceEndpoint>>&,
                                                   Channels::BindingParameterCollection&) {}

// Empty, so the flags take effect only through Serves.
void ServiceMetadataBehavior::ApplyDispatchBehavior(const ServiceDescription&, ServiceHostBase&) {}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
