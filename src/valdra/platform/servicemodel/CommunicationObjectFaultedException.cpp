#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Out of line, so that every program that raises it links its declaration.
CommunicationObjectFaultedException::~CommunicationObjectFaultedException() = default;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationObjectFaultedException,
            (Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException))
