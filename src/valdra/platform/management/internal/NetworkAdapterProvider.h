// NetworkAdapterProvider: the instances of Linux_NetworkAdapter.
//
// One instance per entry of <root>/sys/class/net, ordered by interface index
// (sys/class/net/X/ifindex; entries without one follow, by name):
//   Name            the interface name ("eth0")
//   InterfaceIndex  sys/class/net/X/ifindex, or null
//   MACAddress      sys/class/net/X/address in upper case ("02:FC:00:00:00:01"),
//                   null when the interface has no hardware address
//   IsUp            IFF_UP of sys/class/net/X/flags, or null
//   IsLoopback      IFF_LOOPBACK of the same flags, or null
//   IPAddresses     the interface's addresses as text (possibly empty):
//                   the kernel's interface address list (getifaddrs) on the
//                   local machine; in every scope also the IPv6 addresses of
//                   <root>/proc/net/if_inet6, the only per-interface address
//                   list the kernel publishes as a file
//   IPEnabled       IsUp and not IsLoopback and at least one IP address;
//                   null when the flags are unknown
#pragma once

#include <string_view>
#include <vector>

#include "valdra/platform/management/ManagementObject.h"
#include "valdra/platform/management/ManagementScope.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

class NetworkAdapterProvider {
 public:
  NetworkAdapterProvider() = delete;

  static constexpr std::string_view kClassName = "Linux_NetworkAdapter";

  static std::vector<ManagementObject> Enumerate(const ManagementScope& scope);
};

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
