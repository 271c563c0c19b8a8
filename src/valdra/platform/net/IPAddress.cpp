/*
 * Holds both address families in one 16-byte array with a family tag, which decides how many bytes
 * are given back or printed.
 */
#include "valdra/platform/net/IPAddress.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::Net {

IPAddress IPAddress::FromBytes(std::span<const std::uint8_t> address, std::uint32_t scopeId) {
  if (address.size() != 4 && address.size() != 16) {
    throw ArgumentException("An IP address has 4 bytes (IPv4) or 16 bytes (IPv6).", "address");
  }
  IPAddress result;
  result.family_ = address.size() == 4 ? AddressFamily::InterNetwork : AddressFamily::InterNetworkV6;
  // An IPv4 address fills the first 4 bytes and the other 12 stay zero, so the defaulted
  // comparison of whole arrays gives the right answer.
  std::copy(address.begin(), address.end(), result.bytes_.begin());
  // Dropped for IPv4, so equal addresses cannot differ by it.
  result.scopeId_ = result.family_ == AddressFamily::InterNetworkV6 ? scopeId : 0;
  return result;
}

std::vector<std::uint8_t> IPAddress::GetAddressBytes() const {
  const std::size_t length = family_ == AddressFamily::InterNetwork ? 4 : 16;
  return std::vector<std::uint8_t>(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
}

std::string IPAddress::ToString() const {
  char text[INET6_ADDRSTRLEN] = {};
  // The scope id is not printed: fe80::1 with scope 2 gives "fe80::1".
  const int family = family_ == AddressFamily::InterNetwork ? AF_INET : AF_INET6;
  // inet_ntop cannot fail for a valid family and a large enough buffer.
  inet_ntop(family, bytes_.data(), text, sizeof text);
  return text;
}

}  // namespace Valdra::Common::Toolkit::Platform::Net
