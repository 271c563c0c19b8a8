// OverflowException: a value does not fit the type it must be stored in.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT OverflowException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform
