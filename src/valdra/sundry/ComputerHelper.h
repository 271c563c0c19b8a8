// ComputerHelper: facts that identify the machine an application runs on.
//
// Each function asks the operating system afresh on every call: the host
// name and address come from the system's name resolution, the adapter,
// disk and processor facts from the management classes of
// Platform::Management (read from /sys, /proc, the kernel's interface list
// and the CPUID instruction; no root rights needed).
//
//   ComputerHelper::GetComputerName();     // "build-07"
//   ComputerHelper::GetIPAddress();        // "192.168.1.20"
//   ComputerHelper::GetMACAddress();       // "02:FC:00:00:00:01"
//   ComputerHelper::GetDiskSequenceID();   // "S4EVNX0N123456" or nullopt
//   ComputerHelper::GetCPUSequenceID();    // "BFEBFBFF000906EA"
//
// The management functions also take a ManagementScope, which lets them read
// a machine described by a directory tree instead of the running one.
// Errors of the name resolution (SocketException) and of the management
// source (ManagementException) pass through.
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string>

#include "valdra/platform/management/ManagementScope.h"

namespace Valdra::Common::Toolkit::Sundry {

class VALDRA_TOOLKIT_EXPORT ComputerHelper {
 public:
  ComputerHelper() = delete;

  // GetComputerName: the local host name, as `hostname` prints it. Throws
  // SocketException when the system cannot report it. Cost: one system call.
  static std::string GetComputerName();

  // GetIPAddress: the first address that name resolution gives for the host
  // name, whatever its family, as its bytes in network order in decimal
  // joined by "." ("192.168.1.20"; an IPv6 address gives 16 values the same
  // way). Throws ManagementException when the host has no address and
  // SocketException when the name cannot be resolved. Cost: one resolver
  // query.
  static std::string GetIPAddress();

  // GetMACAddress: the MAC address ("02:FC:00:00:00:01") of the first
  // network adapter, in interface-index order, that is up, is not loopback
  // and has an IP address; the empty text when no adapter is such, or when
  // that adapter has no hardware address (a tunnel). An adapter whose state
  // cannot be read does not count. Throws ManagementException when the
  // machine has no network adapter at all. Cost: one pass over the
  // adapters.
  static std::string GetMACAddress();
  static std::string GetMACAddress(const Platform::Management::ManagementScope& scope);

  // GetDiskSequenceID: the serial number of the first physical disk, in
  // kernel-name order; nullopt when that disk reports no serial number.
  // Throws ManagementException when the machine has no physical disk.
  // Cost: one pass over the block devices.
  static std::optional<std::string> GetDiskSequenceID();
  static std::optional<std::string> GetDiskSequenceID(const Platform::Management::ManagementScope& scope);

  // GetCPUSequenceID: the identifier of the first processor, 16 uppercase
  // hex digits: EDX then EAX of CPUID leaf 1 ("BFEBFBFF000906EA"), or where
  // CPUID cannot run the same rebuilt from /proc/cpuinfo (the main ID
  // register on ARM). Throws ManagementException when the machine lists no
  // processor, or when the processor's identifier cannot be told. Cost: one
  // read of /proc/cpuinfo.
  static std::string GetCPUSequenceID();
  static std::string GetCPUSequenceID(const Platform::Management::ManagementScope& scope);
};

}  // namespace Valdra::Common::Toolkit::Sundry
