/*
 * Answers which vector instructions the processor can run. Each public query calls its detector on
 * first use and keeps the answer in a function-local static, whose initialisation C++ makes
 * thread-safe. Builds other than GCC or Clang on x86-64 answer false.
 */
#include "valdra/bytedomain/internal/CpuFeatures.h"

namespace Valdra::Common::Toolkit::ByteDomain::internal {

namespace {

bool DetectCarrylessMultiply() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Fills in the processor data that the queries below read; needed if this runs before the
  // start-up constructors that would otherwise do it.
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

bool DetectWideCarrylessMultiply() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  // AVX2 is only reported where the operating system saves the 256-bit
  // registers, so it also stands for that.
  return DetectCarrylessMultiply() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
#else
  return false;
#endif
}

bool DetectAvx2() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

bool HasAvx2() noexcept {
  static const bool available = DetectAvx2();
  return available;
}

bool HasWideCarrylessMultiply() noexcept {
  static const bool available = DetectWideCarrylessMultiply();
  return available;
}

bool HasCarrylessMultiply() noexcept {
  static const bool available = DetectCarrylessMultiply();
  return available;
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
