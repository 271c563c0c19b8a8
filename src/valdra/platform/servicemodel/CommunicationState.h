// CommunicationState: the life of a host or a client endpoint.
#pragma once

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

enum class CommunicationState { Created, Opening, Opened, Closed, Faulted };

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
