#include "valdra/platform/servicemodel/SecurityNegotiationException.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Out of line, so that every program that raises it links its declaration.
SecurityNegotiationException::~SecurityNegotiationException() = default;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::SecurityNegotiationException,
            (Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException))
