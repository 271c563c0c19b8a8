// InvalidOperationException: a call is not valid in the object's present
// state, such as asking an undeclared type for its members.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT InvalidOperationException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform
