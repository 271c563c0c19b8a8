// HostAddressText: the text ComputerHelper::GetIPAddress makes of a host
// entry, apart from the name resolution so that it can be checked on any
// address.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "valdra/platform/net/IPHostEntry.h"

namespace Valdra::Common::Toolkit::Sundry::internal {

class HostAddressText {
 public:
  HostAddressText() = delete;

  // kSeparator: what stands between two byte values.
  static constexpr std::string_view kSeparator = ".";

  // FirstAddress: the first address of `entry` as its bytes in network
  // order, in decimal, joined by kSeparator ("192.168.1.20"; an IPv6
  // address gives 16 values). Throws ManagementException when the entry has
  // no address.
  static std::string FirstAddress(const Platform::Net::IPHostEntry& entry);

  // JoinDecimal: each byte in decimal without leading zeros, kSeparator
  // between two of them; empty for no bytes.
  static std::string JoinDecimal(std::span<const std::uint8_t> bytes);
};

}  // namespace Valdra::Common::Toolkit::Sundry::internal
