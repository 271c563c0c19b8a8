// The CRC-16 engines behind FrameCheckHelper.
//
// Each CRC has three paths that give the same register for every input:
// - Bytewise: the table-driven byte-at-a-time routine, one lookup per byte;
// - Sliced: slicing-by-16, still one lookup per byte but sixteen independent
//   lookups per step, and eight and four a step in the tail (portable, the
//   default path);
// - Folded: carry-less multiplication (PCLMULQDQ) folds the buffer 64 bytes
//   at a time, then the sliced path finishes the last block; only where
//   HasCarrylessMultiply() is true;
// - FoldedWide: the same on 256-bit registers (VPCLMULQDQ), 128 bytes a
//   step; only where HasWideCarrylessMultiply() is true.
// Crc16Modbus and Crc16Xmodem choose the fastest path for the length and the
// processor. Registers continue across calls: pass the register of the data
// so far (the initial value for none).
//
// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final
// XOR; the register's low byte is the frame's first check byte.
// CRC-16/XMODEM: polynomial 0x1021 MSB first, initial value 0, no final XOR.
#pragma once

#include <cstdint>
#include <span>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

inline constexpr std::uint16_t kModbusInitialValue = 0xFFFF;
inline constexpr std::uint16_t kXmodemInitialValue = 0x0000;

// Crc16Modbus / Crc16Xmodem: the register after `bytes`, by the best path.
std::uint16_t Crc16Modbus(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;
std::uint16_t Crc16Xmodem(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;

std::uint16_t Crc16ModbusBytewise(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;
std::uint16_t Crc16ModbusSliced(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;
std::uint16_t Crc16XmodemBytewise(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;
std::uint16_t Crc16XmodemSliced(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;

// The folding paths; call them only where HasCarrylessMultiply() is true.
std::uint16_t Crc16ModbusFolded(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;
std::uint16_t Crc16XmodemFolded(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;

// The wide folding paths; call them only where HasWideCarrylessMultiply() is
// true. Below 256 bytes they hand over to the 128-bit folding path.
std::uint16_t Crc16ModbusFoldedWide(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;
std::uint16_t Crc16XmodemFoldedWide(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
