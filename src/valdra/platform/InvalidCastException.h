// InvalidCastException: an object was used as a type it does not have.
#pragma once

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class InvalidCastException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform
