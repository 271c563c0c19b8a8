// SecurityNegotiationException: the TLS handshake with the server failed:
// its certificate did not verify (untrusted CA, expired, made out to
// another host), it asked for a client certificate that was not given, or
// no common protocol version or cipher exists. The message names the
// reason; it never holds key material.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT SecurityNegotiationException : public CommunicationException {
 public:
  using CommunicationException::CommunicationException;
  SecurityNegotiationException(const SecurityNegotiationException&) = default;
  SecurityNegotiationException& operator=(const SecurityNegotiationException&) = default;
  SecurityNegotiationException(SecurityNegotiationException&&) noexcept = default;
  SecurityNegotiationException& operator=(SecurityNegotiationException&&) noexcept = default;
  ~SecurityNegotiationException() override;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
