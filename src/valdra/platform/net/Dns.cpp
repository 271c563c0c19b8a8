/*
 * Wraps the system calls for the local host name and for name resolution, and turns their failures
 * into SocketException. GetHostEntry walks the linked list from getaddrinfo, converts each IPv4 or
 * IPv6 socket address to an IPAddress and keeps the first of equal ones.
 */
#include "valdra/platform/net/Dns.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "valdra/platform/net/SocketException.h"

namespace Valdra::Common::Toolkit::Platform::Net {

std::string Dns::GetHostName() {
  // Linux limits host names to 64 bytes; the larger buffer and the forced
  // terminator guard against systems that truncate without saying so.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    const int error = errno;
    throw SocketException(error, std::string("Cannot read the host name: ") + std::strerror(error));
  }
  return name;
}

IPHostEntry Dns::GetHostEntry(const std::string& hostName) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  hints.ai_flags = AI_CANONNAME;
  addrinfo* raw = nullptr;
  const int status = getaddrinfo(hostName.c_str(), nullptr, &hints, &raw);
  // Frees the list on every way out, including the exceptions below; while the pointer is null no
  // deleter runs.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> results(raw, &freeaddrinfo);
  if (status != 0) {
#if defined(EAI_NODATA)
    if (status == EAI_NODATA) return IPHostEntry(hostName, {});
#endif
#if defined(EAI_ADDRFAMILY)
    if (status == EAI_ADDRFAMILY) return IPHostEntry(hostName, {});
#endif
    // EAI_SYSTEM means the real reason is in errno. The exception therefore carries an errno value
    // here, but a getaddrinfo status in the general case below.
    if (status == EAI_SYSTEM) {
      const int error = errno;
      throw SocketException(error, "Cannot resolve host '" + hostName + "': " + std::strerror(error));
    }
    throw SocketException(status, "Cannot resolve host '" + hostName + "': " + gai_strerror(status));
  }

  std::string canonicalName = hostName;
  std::vector<IPAddress> addresses;
  for (const addrinfo* info = results.get(); info != nullptr; info = info->ai_next) {
    // getaddrinfo puts the canonical name in the first entry only; without one the requested name
    // stays.
    if (info == results.get() && info->ai_canonname != nullptr) canonicalName = info->ai_canonname;
    std::optional<IPAddress> address;
    // The length is checked before the cast, and an entry of another family leaves address empty
    // and is skipped.
    if (info->ai_family == AF_INET && info->ai_addrlen >= sizeof(sockaddr_in)) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(info->ai_addr);
      address = IPAddress::FromBytes(
          std::span(reinterpret_cast<const std::uint8_t*>(&v4->sin_addr), sizeof v4->sin_addr));
    } else if (info->ai_family == AF_INET6 && info->ai_addrlen >= sizeof(sockaddr_in6)) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(info->ai_addr);
      // The scope id takes part in equality, so fe80::1 on interfaces 2 and 3 counts as two
      // addresses.
      address = IPAddress::FromBytes(
          std::span(reinterpret_cast<const std::uint8_t*>(&v6->sin6_addr), sizeof v6->sin6_addr), v6->sin6_scope_id);
    }
    if (address && std::find(addresses.begin(), addresses.end(), *address) == addresses.end()) {
      addresses.push_back(*address);
    }
  }
  return IPHostEntry(std::move(canonicalName), std::move(addresses));
}

}  // namespace Valdra::Common::Toolkit::Platform::Net
