// MissingMethodException: no constructor or method fits the request, such
// as Activator::CreateInstance with arguments no declared constructor takes.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT MissingMethodException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform
