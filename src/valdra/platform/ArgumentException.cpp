/*
 * Stores the parameter name and leaves message and raising site to Exception.
 */
#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform {

// The nullptr means these errors carry no inner exception.
ArgumentException::ArgumentException(std::string message, std::string paramName, SourceLocation raisedAt)
    : Exception(std::move(message), nullptr, raisedAt), paramName_(std::move(paramName)) {}

}  // namespace Valdra::Common::Toolkit::Platform
