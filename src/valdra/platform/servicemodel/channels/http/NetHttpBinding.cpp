/*
 * Fixes the binding's name and message version, SOAP 1.2 with WS-Addressing 1.0, and passes
 * security mode and encoding through to Binding.
 */
#include "valdra/platform/servicemodel/channels/http/NetHttpBinding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

NetHttpBinding::NetHttpBinding(BasicHttpSecurityMode mode, MessageEncoding encoding)
    : Binding("NetHttpBinding", Channels::MessageVersion::Soap12WSAddressing10, mode, encoding) {}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
