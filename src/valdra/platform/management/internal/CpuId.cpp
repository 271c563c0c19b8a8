/*
 * Runs CPUID leaf 1 and formats two of its registers as text; builds for other architectures
 * return nothing.
 */
#include "valdra/platform/management/internal/CpuId.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdio>

namespace Valdra::Common::Toolkit::Platform::Management::internal {

std::optional<std::string> CpuId::ProcessorId() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid checks the highest supported leaf first.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return std::nullopt;
  // Sixteen digits and the terminating null. The zero padding keeps EAX at the ninth digit.
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
  return std::string(text);
#else
  return std::nullopt;
#endif
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
