// LinkPlatformExceptionTypes: does nothing; the type registry calls it so
// that every program with descriptors links the declarations of the
// platform's exception family (PlatformExceptionTypes.cpp).
#pragma once

namespace Valdra::Common::Toolkit::Platform::Reflection::internal {

void LinkPlatformExceptionTypes() noexcept;

}  // namespace Valdra::Common::Toolkit::Platform::Reflection::internal
