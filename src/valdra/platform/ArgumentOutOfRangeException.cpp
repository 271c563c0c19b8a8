/*
 * Builds range errors entirely through ArgumentException's constructor.
 */
#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::Platform {

// Both arguments are strings, so passing them on unswapped would still compile.
ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string paramName, std::string message, SourceLocation raisedAt)
    : ArgumentException(std::move(message), std::move(paramName), raisedAt) {}

}  // namespace Valdra::Common::Toolkit::Platform
