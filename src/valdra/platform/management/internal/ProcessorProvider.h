// ProcessorProvider: the instances of Linux_Processor.
//
// One instance per physical package of <root>/proc/cpuinfo (its "physical
// id"; all logical processors form one package where the kernel gives no
// such field), in the order the packages first appear:
//   DeviceID                   "CPU0", "CPU1", ...
//   Name                       "model name" of the package's first logical
//                              processor, or null
//   Manufacturer               "vendor_id" (x86), else "CPU implementer"
//                              (ARM), or null
//   NumberOfLogicalProcessors  the logical processors of the package
//   ProcessorId                on the local machine, CPUID leaf 1 (EDX then
//                              EAX, 16 uppercase hex digits) of the processor
//                              the query runs on; where CPUID cannot run, and
//                              in a scope of files, rebuilt from the first
//                              logical processor's block (see CpuInfo); null
//                              when neither works
#pragma once

#include <string_view>
#include <vector>

#include "valdra/platform/management/ManagementObject.h"
#include "valdra/platform/management/ManagementScope.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

class ProcessorProvider {
 public:
  ProcessorProvider() = delete;

  static constexpr std::string_view kClassName = "Linux_Processor";

  static std::vector<ManagementObject> Enumerate(const ManagementScope& scope);
};

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
