// CpuId: the processor identifier straight from the CPUID instruction.
#pragma once

#include <optional>
#include <string>

namespace Valdra::Common::Toolkit::Platform::Management::internal {

class CpuId {
 public:
  CpuId() = delete;

  // ProcessorId: EDX then EAX of CPUID leaf 1 as 16 uppercase hex digits
  // ("178BFBFD00830F10"), the form Windows reports as ProcessorId. None on a
  // processor without CPUID leaf 1 and on architectures other than x86.
  // Describes the processor the calling thread runs on.
  static std::optional<std::string> ProcessorId();
};

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
