/*
 * Builds null-argument errors entirely through ArgumentException's constructor.
 */
#include "valdra/platform/ArgumentNullException.h"

namespace Valdra::Common::Toolkit::Platform {

// The base takes the message first, so the two strings swap places.
ArgumentNullException::ArgumentNullException(std::string paramName, std::string message, SourceLocation raisedAt)
    : ArgumentException(std::move(message), std::move(paramName), raisedAt) {}

}  // namespace Valdra::Common::Toolkit::Platform
