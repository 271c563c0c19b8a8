// ActivationScope: marks the construction of an object from data.
//
// While a scope is open on a thread, exceptions constructed on that thread
// record no raising site: Activator builds exceptions from a type and a
// message, and such an exception was made, not raised, so it carries no
// stack-trace text.
#pragma once

#include "valdra/ToolkitExport.h"

namespace Valdra::Common::Toolkit::Platform::internal {

class VALDRA_TOOLKIT_EXPORT ActivationScope {
 public:
  ActivationScope() noexcept;
  ~ActivationScope();
  ActivationScope(const ActivationScope&) = delete;
  ActivationScope& operator=(const ActivationScope&) = delete;

  // Active: whether a scope is open on the calling thread.
  static bool Active() noexcept;
};

}  // namespace Valdra::Common::Toolkit::Platform::internal
