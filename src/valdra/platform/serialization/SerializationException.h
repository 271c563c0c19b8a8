// SerializationException: a data-contract tree does not have the shape a
// typed reader expects: the fault carries no detail, the detail element has
// another name or namespace, a required member is missing, or a member holds
// the wrong kind of content ("abc" where a number belongs).
//
// Raised by MessageFault::GetDetail<T>, DataContractElement::GetChild and the
// typed readers built on them, as .NET's serializer does.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT SerializationException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
