// DiskDriveProvider: the instances of Linux_DiskDrive.
//
// One instance per physical disk in <root>/sys/block: an entry backed by a
// device (sys/block/X/device exists) whose name does not mark a virtual or
// optical drive (loop*, ram*, zram*, dm-*, sr*). Ordered by kernel name,
// shorter names first ("sda" ... "sdz", "sdaa"; "nvme2n1" before
// "nvme10n1"), which is the order the kernel hands the names out.
//   Name          the kernel name ("sda")
//   DeviceID      "/dev/" and the kernel name
//   Model         sys/block/X/device/model, or null
//   Size          sys/block/X/size (512-byte sectors) in bytes, or null
//   SerialNumber  sys/block/X/serial (virtio), else sys/block/X/device/serial
//                 (NVMe, some SCSI), else ID_SERIAL_SHORT from the udev
//                 database <root>/run/udev/data/b<major>:<minor> (SATA, SAS,
//                 USB); surrounding white space removed; null when none of
//                 them has a value
#pragma once

#include <string_view>
#include <vector>

#include "valdra/platform/management/ManagementObject.h"
#include "valdra/platform/management/ManagementScope.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

class DiskDriveProvider {
 public:
  DiskDriveProvider() = delete;

  static constexpr std::string_view kClassName = "Linux_DiskDrive";

  static std::vector<ManagementObject> Enumerate(const ManagementScope& scope);
};

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
