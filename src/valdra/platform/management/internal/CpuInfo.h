// CpuInfo: the processor blocks of /proc/cpuinfo, and the processor
// identifier rebuilt from them where CPUID cannot be run.
//
// /proc/cpuinfo holds one block of "key : value" lines per logical
// processor, blocks separated by blank lines. Blocks without a "processor"
// key (the board summary some ARM kernels append) are not processors.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Management::internal {

class CpuInfo {
 public:
  CpuInfo() = delete;

  using Fields = std::map<std::string, std::string, std::less<>>;

  // ParseProcessors: the blocks of logical processors, in file order, keys
  // and values without surrounding white space.
  static std::vector<Fields> ParseProcessors(std::string_view text);

  // ProcessorId: the identifier of one logical processor in the form CPUID
  // would give, 16 uppercase hex digits:
  //   - x86 ("cpu family", "model", "stepping", "flags"): EDX of leaf 1
  //     from the flag names the kernel lists for its bits, then EAX, the
  //     signature rebuilt from family, model and stepping (processor type
  //     bits 0). Exact except for EDX bits the kernel hides.
  //   - ARM ("CPU implementer", "CPU variant", "CPU part", "CPU revision"):
  //     the 64-bit MIDR_EL1 main ID register rebuilt from those fields.
  // None when the block has neither set of fields.
  static std::optional<std::string> ProcessorId(const Fields& processor);
};

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
