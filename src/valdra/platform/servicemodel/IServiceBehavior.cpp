/*
 * Declares IServiceBehavior to the reflection layer as an interface, listing no methods, so
 * reflection learns only its kind.
 */
#include "valdra/platform/servicemodel/IServiceBehavior.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

void IServiceBehavior::DeclareType(Reflection::TypeDeclaration<IServiceBehavior>& type) { type.Interface(); }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
