#include "valdra/platform/servicemodel/IErrorHandler.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Out of line, so that every implementation links the declaration below.
IErrorHandler::~IErrorHandler() = default;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

VALDRA_INTERFACE(Valdra::Common::Toolkit::Platform::ServiceModel::IErrorHandler, ())
