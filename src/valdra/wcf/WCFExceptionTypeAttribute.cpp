/*
 * Builds the mark from a run-time descriptor: it stores the address of the caller's descriptor,
 * then throws unless the type strictly derives from Platform::Exception, so no mark exists for a
 * refused type.
 */
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::WCF {

WCFExceptionTypeAttribute::WCFExceptionTypeAttribute(const Platform::Reflection::Type& exType) : exType_(&exType) {
  if (!exType.IsSubclassOf(Platform::Reflection::Type::Of<Platform::Exception>())) {
    throw Platform::ArgumentException("The type '" + exType.FullName() +
                                          "' is not a subclass of Valdra.Common.Toolkit.Platform.Exception.",
                                      "exType");
  }
}

}  // namespace Valdra::Common::Toolkit::WCF
