/*
 * Declares IEndpointBehavior to the reflection layer as an interface, listing no methods, so
 * reflection learns only its kind.
 */
#include "valdra/platform/servicemodel/IEndpointBehavior.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

void IEndpointBehavior::DeclareType(Reflection::TypeDeclaration<IEndpointBehavior>& type) { type.Interface(); }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
