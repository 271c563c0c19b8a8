/*
 * Declares IErrorHandler to the reflection layer as an interface, listing no methods, so
 * reflection learns only its kind.
 */
#include "valdra/platform/servicemodel/IErrorHandler.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

void IErrorHandler::DeclareType(Reflection::TypeDeclaration<IErrorHandler>& type) { type.Interface(); }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
