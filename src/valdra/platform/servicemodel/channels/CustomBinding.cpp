/*
 * Fixes the name and the SOAP 1.2 with WS-Addressing 1.0 version, leaving encoding and transport
 * security to the caller.
 */
#include "valdra/platform/servicemodel/channels/CustomBinding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

CustomBinding::CustomBinding(MessageEncoding encoding, BasicHttpSecurityMode mode)
    : Binding("CustomBinding", Channels::MessageVersion::Soap12WSAddressing10, mode, encoding) {}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
