// ServiceBehaviorAttribute: how a host serves a service class, as .NET's
// [ServiceBehavior(ConcurrencyMode = ...)]. Attached to the service class:
//
//   VALDRA_TYPE_DECLARATION(Plant::PlantService, type) {
//     type.Bases<Plant::IPlantService>()
//         .Attribute(ServiceBehaviorAttribute(ConcurrencyMode::Reentrant));
//   }
//
// A class without it is served in ConcurrencyMode::Single.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/ConcurrencyMode.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ServiceBehaviorAttribute {
 public:
  explicit ServiceBehaviorAttribute(ServiceModel::ConcurrencyMode mode = ServiceModel::ConcurrencyMode::Single) noexcept
      : concurrencyMode_(mode) {}

  ServiceModel::ConcurrencyMode ConcurrencyMode() const noexcept { return concurrencyMode_; }

  // ConcurrencyModeOf: the mode the first ServiceBehaviorAttribute of
  // `serviceType` gives, Single without one.
  static ServiceModel::ConcurrencyMode ConcurrencyModeOf(const Reflection::Type& serviceType) {
    const auto marks = serviceType.GetCustomAttributes<ServiceBehaviorAttribute>();
    return marks.empty() ? ServiceModel::ConcurrencyMode::Single : marks.front()->ConcurrencyMode();
  }

 private:
  ServiceModel::ConcurrencyMode concurrencyMode_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
