// ArgumentException: an argument of the wrong kind.
//
// Carries the message and the name of the offending parameter; the more
// specific ArgumentNullException and ArgumentOutOfRangeException derive from
// it, so a caller can catch all argument errors at once.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT ArgumentException : public Exception {
 public:
  explicit ArgumentException(std::string message, std::string paramName = {},
                             SourceLocation raisedAt = SourceLocation::Current());

  // ParamName: the name of the parameter that failed its check.
  const std::string& ParamName() const noexcept { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace Valdra::Common::Toolkit::Platform
