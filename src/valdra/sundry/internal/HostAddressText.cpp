/*
 * Turns the first address of a host entry into text by handing its bytes to the joining helper,
 * which writes any number of bytes.
 */
#include "valdra/sundry/internal/HostAddressText.h"

#include "valdra/platform/management/ManagementException.h"

namespace Valdra::Common::Toolkit::Sundry::internal {

std::string HostAddressText::FirstAddress(const Platform::Net::IPHostEntry& entry) {
  if (entry.AddressList().empty()) {
    throw Platform::Management::ManagementException("The local host name resolves to no IP address.");
  }
  return JoinDecimal(entry.AddressList().front().GetAddressBytes());
}

std::string HostAddressText::JoinDecimal(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text += kSeparator;
    text += std::to_string(bytes[i]);
  }
  return text;
}

}  // namespace Valdra::Common::Toolkit::Sundry::internal
