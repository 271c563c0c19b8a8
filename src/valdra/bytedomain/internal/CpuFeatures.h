// Run-time detection of the processor features the CRC code can use.
#pragma once

namespace Valdra::Common::Toolkit::ByteDomain::internal {

// HasCarrylessMultiply: whether this processor runs the carry-less multiply
// (PCLMULQDQ) and byte shuffle (SSSE3) instructions of the CRC folding path.
// Always false off x86-64. Asked once per process; afterwards one load.
bool HasCarrylessMultiply() noexcept;

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
