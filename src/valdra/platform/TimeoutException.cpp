#include "valdra/platform/TimeoutException.h"

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform {

// Out of line, so that every program that raises it links its declaration.
TimeoutException::~TimeoutException() = default;

}  // namespace Valdra::Common::Toolkit::Platform

VALDRA_TYPE(Valdra::Common::Toolkit::Platform::TimeoutException, (Valdra::Common::Toolkit::Platform::Exception))
