// AssertFailedException: an assertion of Assert failed.
//
// The stand-in for the .NET unit-test framework's failure report: Assert
// throws it with the failure message, so a failure ends the test (or the
// comparison that asserted) wherever it happens. Under GoogleTest an
// AssertFailedException that leaves a test body fails that test and prints
// the message ("C++ exception with description ... thrown in the test
// body"); `EXPECT_NO_THROW(...)` shows the message too.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::UnitTesting {

class VALDRA_TOOLKIT_EXPORT AssertFailedException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform::UnitTesting
