/*
 * Fixes the binding's name and message version; only the security mode varies, and the encoding is
 * left to Binding's constructor.
 */
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

Soap12HttpBinding::Soap12HttpBinding(BasicHttpSecurityMode mode)
    : Binding("Soap12HttpBinding", Channels::MessageVersion::Soap12WSAddressing10, mode) {}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
