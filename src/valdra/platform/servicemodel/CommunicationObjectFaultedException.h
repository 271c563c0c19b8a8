// CommunicationObjectFaultedException: a channel or session that failed
// (its peer vanished, its connection broke) is used again. It stays
// failed: make a new one. As .NET's, its message reads "The communication
// object, <name>, cannot be used for communication because it is in the
// Faulted state."
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT CommunicationObjectFaultedException : public CommunicationException {
 public:
  using CommunicationException::CommunicationException;
  CommunicationObjectFaultedException(const CommunicationObjectFaultedException&) = default;
  CommunicationObjectFaultedException& operator=(const CommunicationObjectFaultedException&) = default;
  CommunicationObjectFaultedException(CommunicationObjectFaultedException&&) noexcept = default;
  CommunicationObjectFaultedException& operator=(CommunicationObjectFaultedException&&) noexcept = default;
  ~CommunicationObjectFaultedException() override;

  // ForObject: the exception for the object called `objectName`, with
  // .NET's message; `cause` (what made it fail) becomes the inner error.
  static CommunicationObjectFaultedException ForObject(const std::string& objectName,
                                                        std::shared_ptr<const Exception> cause = nullptr,
                                                        SourceLocation raisedAt = SourceLocation::Current()) {
    return CommunicationObjectFaultedException("The communication object, " + objectName +
                                                   ", cannot be used for communication because it is in the "
                                                   "Faulted state.",
                                               std::move(cause), raisedAt);
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
