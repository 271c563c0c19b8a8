#include "valdra/platform/servicemodel/EndpointNotFoundException.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Out of line, so that every program that raises it links its declaration.
EndpointNotFoundException::~EndpointNotFoundException() = default;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::EndpointNotFoundException,
            (Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException))
