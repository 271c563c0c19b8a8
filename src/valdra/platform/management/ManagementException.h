// ManagementException: a management query could not be answered.
//
// Raised by the management classes for an unknown class or property name, a
// value read as the wrong type, or a system file that cannot be read (access
// denied), and by the machine identity helpers when a class has no instance
// at all.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
