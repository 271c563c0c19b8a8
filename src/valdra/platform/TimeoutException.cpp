/*
 * Defines the exception's virtual destructor out of line, in one place.
 */
#include "valdra/platform/TimeoutException.h"

namespace Valdra::Common::Toolkit::Platform {

TimeoutException::~TimeoutException() = default;

}  // namespace Valdra::Common::Toolkit::Platform
