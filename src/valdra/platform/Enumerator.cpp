/*
 * Defines Enumerator's destructor out of line, with the default cleanup.
 */
#include "valdra/platform/Enumerator.h"

namespace Valdra::Common::Toolkit::Platform {

Enumerator::~Enumerator() = default;

}  // namespace Valdra::Common::Toolkit::Platform
