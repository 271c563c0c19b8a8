// OverflowException: a value does not fit the type it must be stored in.
#pragma once

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class OverflowException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform
