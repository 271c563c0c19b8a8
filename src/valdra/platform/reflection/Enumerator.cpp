/*
 * Gives the abstract enumerator's virtual destructor its out-of-line definition.
 */
#include "valdra/platform/reflection/Enumerator.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

Enumerator::~Enumerator() = default;

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
