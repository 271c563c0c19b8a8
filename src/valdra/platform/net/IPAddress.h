// IPAddress: one IPv4 or IPv6 address as the bytes of its network order.
//
//   IPAddress v4 = IPAddress::FromBytes({192, 168, 1, 20});
//   v4.ToString();          // "192.168.1.20"
//   v4.GetAddressBytes();   // {192, 168, 1, 20}
#pragma once

#include "valdra/ToolkitExport.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Net {

enum class AddressFamily { InterNetwork, InterNetworkV6 };

class VALDRA_TOOLKIT_EXPORT IPAddress {
 public:
  // FromBytes: an IPv4 address from 4 bytes or an IPv6 address from 16.
  // Throws ArgumentException (parameter "address") for any other length.
  static IPAddress FromBytes(std::span<const std::uint8_t> address, std::uint32_t scopeId = 0);

  AddressFamily Family() const noexcept { return family_; }
  // GetAddressBytes: the address in network order, 4 or 16 bytes.
  std::vector<std::uint8_t> GetAddressBytes() const;
  // ScopeId: the interface index of an IPv6 link-local address; else 0.
  std::uint32_t ScopeId() const noexcept { return scopeId_; }
  // ToString: the standard text form ("192.168.1.20", "fe80::1").
  std::string ToString() const;

  friend bool operator==(const IPAddress&, const IPAddress&) = default;

 private:
  IPAddress() = default;

  AddressFamily family_ = AddressFamily::InterNetwork;
  std::array<std::uint8_t, 16> bytes_{};
  std::uint32_t scopeId_ = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform::Net
