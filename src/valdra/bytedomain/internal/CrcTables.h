// The lookup tables of FrameCheckHelper's two CRC-16s.
//
// All tables are computed by the compiler (constexpr), so they sit in
// read-only data, are there before any code runs and are shared by every
// thread without locking.
//
// - kModbusHighByteTable / kModbusLowByteTable: the two byte tables of the
//   classic two-register CRC-16/MODBUS routine (reflected polynomial 0xA001).
//   For V = the register after eight reflected steps from i, entry i of the
//   high-byte table is V's low byte and entry i of the low-byte table is V's
//   high byte (00 C1 81 40 ... and 00 C0 C1 01 ...).
// - kXmodemTable: the MSB-first table of the polynomial 0x1021 used by the
//   Korvel axle indicator's CRC-16/XMODEM (entry 1 is 0x1021).
// - kModbusSlices / kXmodemSlices: slicing-by-16 tables. Slice 0 is the plain
//   16-bit table; slice k, entry i is the CRC (from a zero register) of byte
//   i followed by k zero bytes, so sixteen lookups, one per input byte,
//   advance the register by sixteen bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Valdra::Common::Toolkit::ByteDomain::internal {

inline constexpr std::size_t kSliceCount = 16;

using Crc16Table = std::array<std::uint16_t, 256>;
using Crc16Slices = std::array<Crc16Table, kSliceCount>;

// The reflected CRC-16/MODBUS polynomial and the MSB-first CRC-16/XMODEM one.
inline constexpr std::uint16_t kModbusReflectedPolynomial = 0xA001;
inline constexpr std::uint16_t kModbusPolynomial = 0x8005;
inline constexpr std::uint16_t kXmodemPolynomial = 0x1021;

constexpr Crc16Table MakeReflectedTable(std::uint16_t reflectedPolynomial) {
  Crc16Table table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i);
    for (int step = 0; step < 8; ++step) {
      v = (v & 1) != 0 ? static_cast<std::uint16_t>((v >> 1) ^ reflectedPolynomial) : static_cast<std::uint16_t>(v >> 1);
    }
    table[i] = v;
  }
  return table;
}

constexpr Crc16Table MakeMsbFirstTable(std::uint16_t polynomial) {
  Crc16Table table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i << 8);
    for (int step = 0; step < 8; ++step) {
      v = (v & 0x8000) != 0 ? static_cast<std::uint16_t>((v << 1) ^ polynomial) : static_cast<std::uint16_t>(v << 1);
    }
    table[i] = v;
  }
  return table;
}

constexpr Crc16Slices MakeReflectedSlices(std::uint16_t reflectedPolynomial) {
  Crc16Slices slices{};
  slices[0] = MakeReflectedTable(reflectedPolynomial);
  for (std::size_t k = 1; k < kSliceCount; ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint16_t previous = slices[k - 1][i];
      slices[k][i] = static_cast<std::uint16_t>((previous >> 8) ^ slices[0][previous & 0xFF]);
    }
  }
  return slices;
}

constexpr Crc16Slices MakeMsbFirstSlices(std::uint16_t polynomial) {
  Crc16Slices slices{};
  slices[0] = MakeMsbFirstTable(polynomial);
  for (std::size_t k = 1; k < kSliceCount; ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint16_t previous = slices[k - 1][i];
      slices[k][i] = static_cast<std::uint16_t>((previous << 8) ^ slices[0][previous >> 8]);
    }
  }
  return slices;
}

constexpr std::array<std::uint8_t, 256> MakeModbusByteTable(bool highByteTable) {
  const Crc16Table table = MakeReflectedTable(kModbusReflectedPolynomial);
  std::array<std::uint8_t, 256> bytes{};
  for (std::size_t i = 0; i < 256; ++i) {
    bytes[i] = highByteTable ? static_cast<std::uint8_t>(table[i] & 0xFF) : static_cast<std::uint8_t>(table[i] >> 8);
  }
  return bytes;
}

alignas(64) inline constexpr std::array<std::uint8_t, 256> kModbusHighByteTable = MakeModbusByteTable(true);
alignas(64) inline constexpr std::array<std::uint8_t, 256> kModbusLowByteTable = MakeModbusByteTable(false);
alignas(64) inline constexpr Crc16Table kXmodemTable = MakeMsbFirstTable(kXmodemPolynomial);

alignas(64) inline constexpr Crc16Slices kModbusSlices = MakeReflectedSlices(kModbusReflectedPolynomial);
alignas(64) inline constexpr Crc16Slices kXmodemSlices = MakeMsbFirstSlices(kXmodemPolynomial);

static_assert(kModbusHighByteTable[1] == 0xC1 && kModbusHighByteTable[3] == 0x40);
static_assert(kModbusLowByteTable[1] == 0xC0 && kModbusLowByteTable[4] == 0xC3);
static_assert(kXmodemTable[1] == 0x1021);

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
