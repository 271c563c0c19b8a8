// Dns: the operating system's host name and address resolution.
//
// GetHostName reads the local host name (gethostname); GetHostEntry resolves
// a name through the system resolver (getaddrinfo), so /etc/hosts, DNS and
// whatever else nsswitch.conf names take part, in the system's order of
// address preference (gai.conf).
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/net/IPHostEntry.h"

namespace Valdra::Common::Toolkit::Platform::Net {

class VALDRA_TOOLKIT_EXPORT Dns {
 public:
  Dns() = delete;

  // GetHostName: the local host name, as `hostname` prints it. Throws
  // SocketException when the system cannot report it.
  static std::string GetHostName();

  // GetHostEntry: the addresses of `hostName`, IPv4 and IPv6, in the
  // resolver's order with duplicates removed. A host the resolver knows
  // but that has no address gives an empty list. Throws SocketException
  // when resolution fails (unknown host, resolver unreachable). Cost: one
  // resolver query, which may go to the network.
  static IPHostEntry GetHostEntry(const std::string& hostName);
};

}  // namespace Valdra::Common::Toolkit::Platform::Net
