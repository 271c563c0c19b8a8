// ArgumentNullException: a required argument is null.
//
// Keeps .NET's argument order: the parameter name first, then the message.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(std::string paramName, std::string message = "Value cannot be null.",
                SourceLocation raisedAt = SourceLocation::Current());
};

}  // namespace Valdra::Common::Toolkit::Platform
