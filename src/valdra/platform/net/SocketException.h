// SocketException: the operating system's name resolution failed.
//
// Raised by Dns when the host name cannot be read or resolved. ErrorCode is
// the resolver's own code (a getaddrinfo EAI_* value, or an errno value for
// gethostname and for EAI_SYSTEM failures); the message is the system's
// description of it.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::Net {

class VALDRA_TOOLKIT_EXPORT SocketException : public Exception {
 public:
  SocketException(int errorCode, std::string message, SourceLocation raisedAt = SourceLocation::Current())
      : Exception(std::move(message), nullptr, raisedAt), errorCode_(errorCode) {}

  int ErrorCode() const noexcept { return errorCode_; }

 private:
  int errorCode_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Net
