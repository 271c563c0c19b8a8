// TimeoutException: an operation did not finish within the time allowed for
// it, such as a client call that got no reply within the binding's
// SendTimeout. As in .NET it is not a CommunicationException.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT TimeoutException : public Exception {
 public:
  using Exception::Exception;
  TimeoutException(const TimeoutException&) = default;
  TimeoutException& operator=(const TimeoutException&) = default;
  TimeoutException(TimeoutException&&) noexcept = default;
  TimeoutException& operator=(TimeoutException&&) noexcept = default;
  ~TimeoutException() override;
};

}  // namespace Valdra::Common::Toolkit::Platform
