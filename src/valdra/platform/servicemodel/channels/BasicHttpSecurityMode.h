// BasicHttpSecurityMode: whether an HTTP binding runs over plain HTTP or
// over TLS (HTTPS), as .NET names the two modes the toolkit supports.
#pragma once

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

enum class BasicHttpSecurityMode {
  None,       // http:// addresses, no transport security
  Transport,  // https:// addresses, TLS 1.2 or 1.3
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
