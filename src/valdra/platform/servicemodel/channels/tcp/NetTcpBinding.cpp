/*
 * Keeps no security field of its own: the TCP mode is mapped onto the base Binding's security mode
 * at construction, and SecurityMode() maps it back from Security() on each call.
 */
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"

#include <algorithm>
#include <thread>

#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace {

BasicHttpSecurityMode TransportModeOf(SecurityMode mode) {
  return mode == SecurityMode::Transport ? BasicHttpSecurityMode::Transport : BasicHttpSecurityMode::None;
}

}  // namespace

NetTcpBinding::NetTcpBinding(Channels::SecurityMode mode)
    : Binding("NetTcpBinding", MessageVersion::Soap12WSAddressing10, TransportModeOf(mode), MessageEncoding::Binary,
              "net.tcp", "net.tcp") {
  SetReceiveTimeout(std::chrono::minutes(10));
  SetCloseTimeout(std::chrono::minutes(1));
  // hardware_concurrency() may return 0 when the count is unknown; the floor of 1 then gives 12,
  // while 8 cores give 96.
  SetMaxConnections(12 * std::max(1u, std::thread::hardware_concurrency()));
}

SecurityMode NetTcpBinding::SecurityMode() const noexcept {
  return Security().Mode == BasicHttpSecurityMode::Transport ? SecurityMode::Transport : SecurityMode::None;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
