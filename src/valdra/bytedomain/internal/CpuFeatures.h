// Run-time detection of the processor features the CRC code can use.
#pragma once

namespace Valdra::Common::Toolkit::ByteDomain::internal {

// HasCarrylessMultiply: whether this processor runs the carry-less multiply
// (PCLMULQDQ) and byte shuffle (SSSE3) instructions of the CRC folding path.
// Always false off x86-64. Asked once per process; afterwards one load.
bool HasCarrylessMultiply() noexcept;

// HasWideCarrylessMultiply: whether this processor also multiplies two
// 128-bit lanes at once (VPCLMULQDQ on 256-bit AVX2 registers), for the wide
// folding path. Implies HasCarrylessMultiply(). Asked once per process.
bool HasWideCarrylessMultiply() noexcept;

// HasAvx2: whether this processor and the operating system run 256-bit AVX2
// code, for the wide search filter. Asked once per process.
bool HasAvx2() noexcept;

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
