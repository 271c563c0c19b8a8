#include "valdra/platform/servicemodel/IServiceBehavior.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Out of line, so that every implementation links the declaration below.
IServiceBehavior::~IServiceBehavior() = default;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

VALDRA_INTERFACE(Valdra::Common::Toolkit::Platform::ServiceModel::IServiceBehavior, ())
