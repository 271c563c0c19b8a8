// MissingMethodException: no constructor or method fits the request, such
// as Activator::CreateInstance with arguments no declared constructor takes.
#pragma once

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class MissingMethodException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform
