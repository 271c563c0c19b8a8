/*
 * Passes the base a fixed name and SOAP 1.1, so a caller chooses only the security mode.
 */
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

BasicHttpBinding::BasicHttpBinding(BasicHttpSecurityMode mode)
    : Binding("BasicHttpBinding", Channels::MessageVersion::Soap11, mode) {}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
