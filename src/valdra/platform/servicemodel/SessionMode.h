// SessionMode: whether a contract's calls travel in a session (net.tcp) or
// may travel one by one (HTTP), as .NET's ServiceContractAttribute.SessionMode:
//   Allowed     either (the default);
//   Required    only over a binding with sessions: a host or client over
//               HTTP refuses the contract when it opens;
//   NotAllowed  only over a binding without sessions: net.tcp refuses it.
// A duplex contract (one with a CallbackContract) needs a session whatever
// its SessionMode says, and refuses NotAllowed.
#pragma once

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

enum class SessionMode { Allowed, Required, NotAllowed };

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
