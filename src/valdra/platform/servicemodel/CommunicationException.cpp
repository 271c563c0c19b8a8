#include "valdra/platform/servicemodel/CommunicationException.h"

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Out of line, so that every program that raises a communication error
// links the declarations below.
CommunicationException::~CommunicationException() = default;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

// The wire layer's exceptions, declared with their bases so that the fault
// handling and the logging know them by type.
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException,
            (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::ProtocolException,
            (Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::QuotaExceededException,
            (Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ServiceModel::XmlReadException,
            (Valdra::Common::Toolkit::Platform::ServiceModel::CommunicationException))
