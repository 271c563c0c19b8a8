// ManagementClass: a class of management objects by name, such as the
// machine's network adapters, and the way to enumerate its instances.
//
//   ManagementClass adapters("Linux_NetworkAdapter");
//   ManagementObjectCollection instances = adapters.GetInstances();
//   for (const ManagementObject& adapter : instances) ...
//
// The classes, their properties and the files they come from:
//
//   Linux_NetworkAdapter  one per interface directory in sys/class/net (plain
//                         files such as bonding_masters are skipped), by interface
//                         index: Name, InterfaceIndex, MACAddress (upper
//                         case, colons: "02:FC:00:00:00:01"; null when the
//                         interface has no hardware address), IsUp,
//                         IsLoopback, IPAddresses, and IPEnabled, true for an
//                         adapter that is up, not loopback and has at least
//                         one IP address (null when its flags are unknown).
//   Linux_DiskDrive       one per physical disk in sys/block (not loop, ram,
//                         zram, device-mapper or optical, and backed by a
//                         device), by kernel name: Name, DeviceID ("/dev/sda"),
//                         Model, Size (bytes), SerialNumber (the disk's
//                         sysfs serial, else the udev database's
//                         ID_SERIAL_SHORT; null when neither has one).
//   Linux_Processor       one per physical package in proc/cpuinfo: DeviceID
//                         ("CPU0"), Name, Manufacturer,
//                         NumberOfLogicalProcessors, ProcessorId (16
//                         uppercase hex digits, EDX then EAX of CPUID leaf 1;
//                         rebuilt from proc/cpuinfo where CPUID cannot run).
//
// Class and property names are matched without regard to ASCII case.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/management/ManagementObjectCollection.h"
#include "valdra/platform/management/ManagementScope.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementClass {
 public:
  // ManagementClass: the class called `className` on the local machine, or
  // in `scope`. Nothing is read until GetInstances.
  explicit ManagementClass(std::string className);
  ManagementClass(ManagementScope scope, std::string className);

  const std::string& ClassName() const noexcept { return className_; }
  const ManagementScope& Scope() const noexcept { return scope_; }

  // GetInstances: reads every instance of the class now. Throws
  // ManagementException ("not found") for a class name the source does not
  // know, and when a file it needs cannot be read for a reason other than
  // its absence (access denied); a missing file or directory means that the
  // instance or property is absent. Cost: a few small file reads per
  // instance.
  ManagementObjectCollection GetInstances() const;

  // GetClassNames: the names of all classes the source knows.
  static std::vector<std::string> GetClassNames();

 private:
  ManagementScope scope_;
  std::string className_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
