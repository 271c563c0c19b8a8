// ArgumentOutOfRangeException: an index, length, width or bit number is outside its range.
//
// Keeps .NET's argument order: the parameter name first, then the message.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT ArgumentOutOfRangeException : public ArgumentException {
 public:
  explicit ArgumentOutOfRangeException(std::string paramName, std::string message = "Specified argument was out of the range of valid values.",
                SourceLocation raisedAt = SourceLocation::Current());
};

}  // namespace Valdra::Common::Toolkit::Platform
