// SynchronizationLockException: a monitor was exited by a thread that does
// not hold it.
//
// Raised by Monitor::Exit (and so by ThreadLock::Dispose) when the calling
// thread does not own the monitor of the object, including a second exit of
// a guard that was already released. Nothing is changed when it is thrown:
// the monitor stays with its owner.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::Threading {

class VALDRA_TOOLKIT_EXPORT SynchronizationLockException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform::Threading
