/*
 * Computes two 16-bit CRCs, one reflected and one most significant bit first, each by several
 * routes. The two dispatchers at the end choose a route by length and processor: folding for long
 * input where supported, sliced tables otherwise. The bytewise and sliced routines take the
 * running CRC and return it with no final step, so a buffer may be fed in pieces by passing each
 * result to the next call.
 */
#include "valdra/bytedomain/internal/Crc16.h"

#include <cstddef>

#include "valdra/bytedomain/internal/CpuFeatures.h"
#include "valdra/bytedomain/internal/CrcTables.h"

namespace Valdra::Common::Toolkit::ByteDomain::internal {

namespace {

// From this length on the folding path beats slicing (it folds 64 bytes a
// step and pays a fixed cost of about two table-driven blocks at the end).
constexpr std::size_t kFoldingMinimum = 128;
// From this length on the wide folding path beats the 128-bit one.
constexpr std::size_t kWideFoldingMinimum = 256;

}  // namespace

std::uint16_t Crc16ModbusBytewise(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  // Two byte registers: A is the low byte of the CRC, B the high byte.
  std::uint8_t a = static_cast<std::uint8_t>(crc & 0xFF);
  std::uint8_t b = static_cast<std::uint8_t>(crc >> 8);
  for (const std::uint8_t byte : bytes) {
    const std::uint8_t index = a ^ byte;
    // Uses the old b, so it must come before b is replaced. The table named for the high byte
    // feeds a, the low byte of the CRC.
    a = b ^ kModbusHighByteTable[index];
    b = kModbusLowByteTable[index];
  }
  return static_cast<std::uint16_t>((b << 8) | a);
}

std::uint16_t Crc16ModbusSliced(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  const auto& t = kModbusSlices;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n >= 16) {
    // Table t[k] gives the effect of a byte that k more bytes follow, so p[0] uses t[15] and p[15]
    // uses t[0]. The CRC is 16 bits wide and therefore mixes into the first two bytes alone, low
    // byte first in this reflected form. All lookups read the old crc.
    crc = static_cast<std::uint16_t>(
        t[15][p[0] ^ (crc & 0xFF)] ^ t[14][p[1] ^ (crc >> 8)] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^
        t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
        t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
    p += 16;
    n -= 16;
  }
  // The tail: eight, then four independent lookups a step, then single bytes.
  if (n >= 8) {
    // Fewer than 16 bytes remain, so this step and the next run at most once each: 31 bytes go as
    // 16, 8, 4 and three single ones.
    crc = static_cast<std::uint16_t>(t[7][p[0] ^ (crc & 0xFF)] ^ t[6][p[1] ^ (crc >> 8)] ^ t[5][p[2]] ^ t[4][p[3]] ^
                                     t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    p += 8;
    n -= 8;
  }
  if (n >= 4) {
    crc = static_cast<std::uint16_t>(t[3][p[0] ^ (crc & 0xFF)] ^ t[2][p[1] ^ (crc >> 8)] ^ t[1][p[2]] ^ t[0][p[3]]);
    p += 4;
    n -= 4;
  }
  for (; n != 0; --n, ++p) crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ *p) & 0xFF]);
  return crc;
}

std::uint16_t Crc16XmodemBytewise(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  for (const std::uint8_t byte : bytes) {
    // The shift happens in int, and the cast drops what passes bit 15. The index stays within 0 to
    // 255, as crc >> 8 is a single byte.
    crc = static_cast<std::uint16_t>((crc << 8) ^ kXmodemTable[(crc >> 8) ^ byte]);
  }
  return crc;
}

std::uint16_t Crc16XmodemSliced(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  const auto& t = kXmodemSlices;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n >= 16) {
    // As in the Modbus loop, but the high byte of the CRC meets p[0], because this CRC shifts out
    // its top bits first.
    crc = static_cast<std::uint16_t>(
        t[15][p[0] ^ (crc >> 8)] ^ t[14][p[1] ^ (crc & 0xFF)] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^
        t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
        t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
    p += 16;
    n -= 16;
  }
  if (n >= 8) {
    crc = static_cast<std::uint16_t>(t[7][p[0] ^ (crc >> 8)] ^ t[6][p[1] ^ (crc & 0xFF)] ^ t[5][p[2]] ^ t[4][p[3]] ^
                                     t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    p += 8;
    n -= 8;
  }
  if (n >= 4) {
    crc = static_cast<std::uint16_t>(t[3][p[0] ^ (crc >> 8)] ^ t[2][p[1] ^ (crc & 0xFF)] ^ t[1][p[2]] ^ t[0][p[3]]);
    p += 4;
    n -= 4;
  }
  for (; n != 0; --n, ++p) crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ *p]);
  return crc;
}

std::uint16_t Crc16Modbus(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  // The larger threshold has to be tested first. 300 bytes without wide support fall through to
  // the 128-bit folding if that is available; 127 bytes go to the tables without a processor
  // query.
  if (bytes.size() >= kWideFoldingMinimum && HasWideCarrylessMultiply()) return Crc16ModbusFoldedWide(crc, bytes);
  if (bytes.size() >= kFoldingMinimum && HasCarrylessMultiply()) return Crc16ModbusFolded(crc, bytes);
  return Crc16ModbusSliced(crc, bytes);
}

std::uint16_t Crc16Xmodem(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() >= kWideFoldingMinimum && HasWideCarrylessMultiply()) return Crc16XmodemFoldedWide(crc, bytes);
  if (bytes.size() >= kFoldingMinimum && HasCarrylessMultiply()) return Crc16XmodemFolded(crc, bytes);
  return Crc16XmodemSliced(crc, bytes);
}

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
