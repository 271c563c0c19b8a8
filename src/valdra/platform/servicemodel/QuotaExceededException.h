// QuotaExceededException: a document is larger, or nests deeper, than the
// reader's XmlReaderQuotas allow. Nothing of the document is kept.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT QuotaExceededException : public CommunicationException {
 public:
  using CommunicationException::CommunicationException;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
