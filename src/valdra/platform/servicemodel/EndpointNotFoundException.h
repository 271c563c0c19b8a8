// EndpointNotFoundException: nothing at the endpoint address takes the
// message: the host name does not resolve, the connection is refused, or
// the server answers 404 for the address.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT EndpointNotFoundException : public CommunicationException {
 public:
  using CommunicationException::CommunicationException;
  EndpointNotFoundException(const EndpointNotFoundException&) = default;
  EndpointNotFoundException& operator=(const EndpointNotFoundException&) = default;
  EndpointNotFoundException(EndpointNotFoundException&&) noexcept = default;
  EndpointNotFoundException& operator=(EndpointNotFoundException&&) noexcept = default;
  ~EndpointNotFoundException() override;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
