/*
 * Builds one management object per network interface directory in sysfs and attaches the IP
 * addresses gathered beforehand. Enumerate first fills a map from interface name to address texts,
 * from getifaddrs on the local machine and from if_inet6 under the scope's root. It then reads
 * each interface's attributes, looks up its addresses by name and holds the rows until they are
 * sorted by index.
 */
#include "valdra/platform/management/internal/NetworkAdapterProvider.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "valdra/platform/management/ManagementException.h"
#include "valdra/platform/management/internal/SystemFiles.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

namespace {

using AddressMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// Creates the adapter's list on first use and keeps addresses in the order they arrive. On the
// local machine the same IPv6 address can come from both sources; both texts are made by
// inet_ntop, so they compare equal and the second is dropped.
void AddAddress(AddressMap& addresses, const std::string& adapter, std::string address) {
  std::vector<std::string>& list = addresses[adapter];
  if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(std::move(address));
}

// The running machine's interface addresses, by interface. An IPv4 alias
// label such as "eth0:1" counts for its interface, "eth0".
void AddKernelAddresses(AddressMap& addresses) {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) {
    // Saved at once, because building the message may change errno.
    const int error = errno;
    throw ManagementException(std::string("Cannot list the interface addresses: ") + std::strerror(error));
  }
  // Owns the kernel's list from here on, so it is freed even when adding to the map throws.
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs also reports interfaces that have no address, with a null ifa_addr.
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text, sizeof text);
    } else {
      // Entries of other families, such as AF_PACKET for the link layer, carry no IP address.
      continue;
    }
    std::string name = entry->ifa_name;
    if (const std::size_t colon = name.find(':'); colon != std::string::npos) name.resize(colon);
    AddAddress(addresses, name, text);
  }
}

// proc/net/if_inet6: one line per IPv6 address, "<32 hex digits> <index>
// <prefix length> <scope> <flags> <interface>".
void AddProcInet6Addresses(const ManagementScope& scope, AddressMap& addresses) {
  const std::optional<std::string> text = SystemFiles::ReadText(scope.Root() / "proc/net/if_inet6");
  // No IPv6 table is not an error; the addresses already in the map stay as they are.
  if (!text) return;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string hex, index, prefix, addressScope, flags, name;
    // A line with a missing field or an address of the wrong length is skipped, and the lines
    // after it are still read.
    if (!(fields >> hex >> index >> prefix >> addressScope >> flags >> name) || hex.size() != 32) continue;
    std::array<std::uint8_t, 16> bytes{};
    bool valid = true;
    for (std::size_t i = 0; i < bytes.size() && valid; ++i) {
      // Two hex digits make one byte: for "fe80..." i = 0 reads "fe" and i = 1 reads "80", giving
      // 0xfe and 0x80 in network order, as inet_ntop expects.
      const std::optional<std::uint64_t> byte = SystemFiles::ParseUnsigned(std::string_view(hex).substr(2 * i, 2), 16);
      valid = byte.has_value();
      if (valid) bytes[i] = static_cast<std::uint8_t>(*byte);
    }
    if (!valid) continue;
    char address[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, bytes.data(), address, sizeof address);
    AddAddress(addresses, name, address);
  }
}

// Only the letters a to f change, so "02:fc" becomes "02:FC" while digits and colons stay. An
// empty or blank address file gives none, as ReadValue treats it as having no value.
std::optional<std::string> MacAddress(const std::filesystem::path& adapter) {
  std::optional<std::string> address = SystemFiles::ReadValue(adapter / "address");
  if (!address) return std::nullopt;
  std::transform(address->begin(), address->end(), address->begin(),
                 [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  return address;
}

// Keeps the index beside the finished properties, so that sorting need not read it back out of a
// ManagementValue.
struct Adapter {
  std::optional<std::uint64_t> index;
  std::vector<PropertyData> properties;
};

}  // namespace

std::vector<ManagementObject> NetworkAdapterProvider::Enumerate(const ManagementScope& scope) {
  const std::filesystem::path netDirectory = scope.Root() / "sys/class/net";
  const std::vector<std::string> names = SystemFiles::ListDirectory(netDirectory);
  if (names.empty()) return {};

  AddressMap addresses;
  // getifaddrs describes the running machine whatever the scope's root is, so its addresses must
  // not enter any other scope.
  if (scope.IsLocalMachine()) AddKernelAddresses(addresses);
  AddProcInet6Addresses(scope, addresses);

  std::vector<Adapter> adapters;
  for (const std::string& name : names) {
    const std::filesystem::path directory = netDirectory / name;
    // Every interface is a directory (a symbolic link to one); the bonding
    // driver's control file "bonding_masters" is a plain file and no adapter.
    if (!SystemFiles::IsDirectory(directory)) continue;
    const std::optional<std::uint64_t> index = SystemFiles::ReadUnsigned(directory / "ifindex");
    // The flags are hexadecimal text. For example 0x1003 has IFF_UP (0x1) set and IFF_LOOPBACK
    // (0x8) clear, while 0x9 has both set.
    const std::optional<std::uint64_t> flags = SystemFiles::ReadUnsigned(directory / "flags", 16);
    const auto found = addresses.find(name);
    std::vector<std::string> ipAddresses = found == addresses.end() ? std::vector<std::string>() : found->second;

    // These stay empty when the flags cannot be read, so the properties become null instead of a
    // misleading false.
    std::optional<bool> isUp, isLoopback, ipEnabled;
    if (flags) {
      isUp = (*flags & IFF_UP) != 0;
      isLoopback = (*flags & IFF_LOOPBACK) != 0;
      // Must be worked out before ipAddresses is moved into its property below.
      ipEnabled = *isUp && !*isLoopback && !ipAddresses.empty();
    }
    std::vector<PropertyData> properties;
    properties.emplace_back("Name", ManagementValue(name));
    properties.emplace_back("InterfaceIndex", ManagementValue::FromOptional(index));
    properties.emplace_back("MACAddress", ManagementValue::FromOptional(MacAddress(directory)));
    properties.emplace_back("IsUp", ManagementValue::FromOptional(isUp));
    properties.emplace_back("IsLoopback", ManagementValue::FromOptional(isLoopback));
    properties.emplace_back("IPAddresses", ManagementValue(std::move(ipAddresses)));
    properties.emplace_back("IPEnabled", ManagementValue::FromOptional(ipEnabled));
    adapters.push_back(Adapter{index, std::move(properties)});
  }

  // A missing index counts as the largest value, so indexes 3, none, 1 end up as 1, 3, none. The
  // names came sorted from ListDirectory, and the stable sort keeps that order among adapters
  // without an index.
  std::stable_sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) {
    constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
    return a.index.value_or(kLast) < b.index.value_or(kLast);
  });
  std::vector<ManagementObject> instances;
  instances.reserve(adapters.size());
  for (Adapter& adapter : adapters) instances.emplace_back(std::string(kClassName), std::move(adapter.properties));
  return instances;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
