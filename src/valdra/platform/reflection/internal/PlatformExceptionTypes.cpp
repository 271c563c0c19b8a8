// The descriptors of the platform's exception family. The root of the
// family knows nothing of reflection; its GetType and the declarations live
// here, and the type registry links this unit (LinkPlatformExceptionTypes),
// so the descriptors exist from start-up in every program that has any.
#include "valdra/platform/reflection/internal/PlatformExceptionTypes.h"

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/FormatException.h"
#include "valdra/platform/InvalidCastException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/OverflowException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform {

// The call must stay qualified: inside this member a plain GetType would find the member itself,
// not the namespace function. The argument's static type is Exception, so a derived exception's
// own descriptor is found through typeid.
const Reflection::Type& Exception::GetType() const { return Reflection::GetType(*this); }

namespace Reflection::internal {

// The body is empty because only the reference counts: the registration constants below have
// internal linkage, so no other unit can name them to pull this object file out of a static
// library.
void LinkPlatformExceptionTypes() noexcept {}

}  // namespace Reflection::internal
}  // namespace Valdra::Common::Toolkit::Platform

// The long form is needed because VALDRA_TYPE passes just a name and a getter, leaving no room for
// a setter.
VALDRA_TYPE_DECLARATION(Valdra::Common::Toolkit::Platform::Exception, type) {
  using Valdra::Common::Toolkit::Platform::Exception;
  // HelpLink's second function becomes the method set_HelpLink, which must be a member taking
  // exactly one argument.
  type.Property("Message", &Exception::Message)
      .Property("StackTrace", &Exception::StackTrace)
      .Property("HelpLink", &Exception::HelpLink, &Exception::SetHelpLink)
      .Property("InnerException", &Exception::InnerException);
}
// Expands to Bases<Exception>().Property("ParamName", &ArgumentException::ParamName); with no
// names listed, as below, just the Bases call remains. List the direct base: a grandparent would
// also compile.
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ArgumentException, (Valdra::Common::Toolkit::Platform::Exception),
            ParamName)
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ArgumentNullException,
            (Valdra::Common::Toolkit::Platform::ArgumentException))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException,
            (Valdra::Common::Toolkit::Platform::ArgumentException))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::FormatException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::OverflowException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::InvalidCastException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::InvalidOperationException,
            (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::MissingMethodException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::TimeoutException, (Valdra::Common::Toolkit::Platform::Exception))
