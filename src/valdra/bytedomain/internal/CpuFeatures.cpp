#include "valdra/bytedomain/internal/CpuFeatures.h"

namespace Valdra::Common::Toolkit::ByteDomain::internal {

namespace {

bool DetectCarrylessMultiply() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

}  // namespace

bool HasCarrylessMultiply() noexcept {
  static const bool available = DetectCarrylessMultiply();
  return available;
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
