// ServiceDescription: what a service host is made of before it opens: the
// service class, its service behaviours and its endpoints.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <vector>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/IServiceBehavior.h"
#include "valdra/platform/servicemodel/ServiceEndpoint.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ServiceDescription {
 public:
  explicit ServiceDescription(const Reflection::Type& serviceType) noexcept : serviceType_(&serviceType) {}

  // ServiceType: the service class.
  const Reflection::Type& ServiceType() const noexcept { return *serviceType_; }

  // Behaviors: the service behaviours, applied in order when the host opens;
  // the description owns them.
  std::vector<std::shared_ptr<IServiceBehavior>>& Behaviors() noexcept { return behaviors_; }
  const std::vector<std::shared_ptr<IServiceBehavior>>& Behaviors() const noexcept { return behaviors_; }

  std::vector<std::shared_ptr<ServiceEndpoint>>& Endpoints() noexcept { return endpoints_; }
  const std::vector<std::shared_ptr<ServiceEndpoint>>& Endpoints() const noexcept { return endpoints_; }

 private:
  const Reflection::Type* serviceType_;
  std::vector<std::shared_ptr<IServiceBehavior>> behaviors_;
  std::vector<std::shared_ptr<ServiceEndpoint>> endpoints_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
