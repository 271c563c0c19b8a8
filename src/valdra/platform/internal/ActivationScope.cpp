/*
 * Counts the open scopes per thread, so nested scopes keep Active true until the outermost one is
 * destroyed.
 */
#include "valdra/platform/internal/ActivationScope.h"

namespace Valdra::Common::Toolkit::Platform::internal {
namespace {
thread_local int activationDepth = 0;
}  // namespace

ActivationScope::ActivationScope() noexcept { ++activationDepth; }
ActivationScope::~ActivationScope() { --activationDepth; }
bool ActivationScope::Active() noexcept { return activationDepth > 0; }

}  // namespace Valdra::Common::Toolkit::Platform::internal
