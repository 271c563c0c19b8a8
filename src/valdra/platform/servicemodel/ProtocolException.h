// ProtocolException: a well-formed document that is not the expected SOAP
// message (not an envelope, an unknown envelope version, a body that is not
// a fault where a fault is required, a fault without its code or reason).
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ProtocolException : public CommunicationException {
 public:
  using CommunicationException::CommunicationException;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
