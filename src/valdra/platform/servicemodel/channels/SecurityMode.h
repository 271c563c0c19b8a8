// SecurityMode: the security of a NetTcpBinding, as .NET names the two
// modes the toolkit supports. Windows (Negotiate) credentials and message
// security are not offered.
#pragma once

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

enum class SecurityMode {
  None,       // framed TCP, no transport security
  Transport,  // the session upgraded to TLS 1.2 or 1.3 with certificates
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
