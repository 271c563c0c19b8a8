// CauseOf: the error that ended a session, as the inner exception of the
// one a later call throws (CommunicationObjectFaultedException,
// CommunicationException): its message kept, its type not.
#pragma once

#include <exception>
#include <memory>

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

// Null for no error, or one that is no std::exception.
std::shared_ptr<const Exception> CauseOf(const std::exception_ptr& error);

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
