// Every CRC path against a bit-at-a-time reference, on random buffers of
// every length from 0 to 600 at every alignment within a 64-byte line.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "valdra/bytedomain/internal/CpuFeatures.h"
#include "valdra/bytedomain/internal/Crc16.h"

namespace ByteDomainTests {

namespace internal = Valdra::Common::Toolkit::ByteDomain::internal;

using CrcFunction = std::uint16_t (*)(std::uint16_t, std::span<const std::uint8_t>) noexcept;

// CRC-16/MODBUS one bit at a time: reflected polynomial 0xA001.
std::uint16_t BitwiseModbus(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    // In the reflected form the next message bit is the lowest one, so the byte enters at the low
    // end and the register shifts right.
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

// CRC-16/XMODEM one bit at a time: polynomial 0x1021, MSB first.
std::uint16_t BitwiseXmodem(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    // With the highest bit first, the byte enters at the top of the register instead.
    crc ^= static_cast<std::uint16_t>(byte << 8);
    // The shift is done in int, so the cast is needed to drop the bit that leaves the 16-bit
    // register.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

// Couples an implementation with the bitwise reference for the same CRC and its starting register.
// Mixing a path with the other reference would make its row fail.
struct CrcPath {
  const char* name;
  CrcFunction path;
  std::uint16_t (*reference)(std::uint16_t, std::span<const std::uint8_t>);
  std::uint16_t initial;
  // The processor feature the path needs; null for none.
  bool (*available)() noexcept;
};

// Skips the test where the processor lacks what the path needs.
#define SKIP_UNLESS_AVAILABLE(p) \
  if ((p).available != nullptr && !(p).available()) GTEST_SKIP() << (p).name << " needs a feature this processor lacks"

// Lets gtest print the path's name for a parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const CrcPath& p) { return out << p.name; }

class Crc16PathTest : public testing::TestWithParam<CrcPath> {};

TEST_P(Crc16PathTest, EqualsTheBitwiseCrcAtEveryLengthAndAlignment) {
  const CrcPath& p = GetParam();
  // The macro has to stand directly in the test body, because GTEST_SKIP returns from the function
  // it appears in.
  SKIP_UNLESS_AVAILABLE(p);
  constexpr std::size_t kMaxLength = 600;
  constexpr std::size_t kAlignments = 64;
  std::mt19937 random(1234);
  // The furthest read ends at offset 63 + 600 = 663, inside the 664 bytes.
  std::vector<std::uint8_t> pool(kMaxLength + kAlignments);
  for (std::size_t length = 0; length <= kMaxLength; ++length) {
    for (auto& b : pool) b = static_cast<std::uint8_t>(random());
    // 64 consecutive offsets cover each position within a 64-byte line, wherever the vector's
    // storage happens to begin.
    for (std::size_t offset = 0; offset < kAlignments; ++offset) {
      const std::span<const std::uint8_t> bytes(pool.data() + offset, length);
      ASSERT_EQ(p.path(p.initial, bytes), p.reference(p.initial, bytes)) << "length " << length << " offset " << offset;
    }
  }
}

// A CRC computed in pieces passes the register of one piece to the next, so a path must accept any
// 16-bit start, not only its usual initial value.
TEST_P(Crc16PathTest, ContinuesFromAnyRegister) {
  const CrcPath& p = GetParam();
  SKIP_UNLESS_AVAILABLE(p);
  std::mt19937 random(99);
  std::vector<std::uint8_t> bytes(1000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (int round = 0; round < 500; ++round) {
    const auto crc = static_cast<std::uint16_t>(random());
    // Gives lengths from 0 to 999, so an empty part, which must return the register unchanged, is
    // possible too.
    const std::span<const std::uint8_t> part(bytes.data(), random() % bytes.size());
    ASSERT_EQ(p.path(crc, part), p.reference(crc, part)) << "register " << crc << " length " << part.size();
  }
}

TEST_P(Crc16PathTest, RunsOfZeroAndOneBytes) {
  // Constant input exposes a wrong folding constant that random data might
  // hide in one lane.
  const CrcPath& p = GetParam();
  SKIP_UNLESS_AVAILABLE(p);
  for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x80}, std::uint8_t{0x01}}) {
    const std::vector<std::uint8_t> bytes(4099, fill);
    // Sits on and next to multiples of 64 and 128, where block loops begin and end; 4099 is 4096 +
    // 3, a long run with a short tail.
    for (std::size_t length : {16u, 63u, 64u, 127u, 128u, 129u, 255u, 256u, 383u, 1024u, 4099u}) {
      const std::span<const std::uint8_t> part(bytes.data(), length);
      ASSERT_EQ(p.path(p.initial, part), p.reference(p.initial, part)) << "fill " << int{fill} << " length " << length;
    }
  }
}

// Rows with a null feature run on any processor. The folded ones name the check that must succeed
// before they are called, and a path without its feature shows as skipped, not passed. The closing
// lambda turns the name into the test suffix, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Paths, Crc16PathTest,
    testing::Values(
        CrcPath{"ModbusBytewise", internal::Crc16ModbusBytewise, BitwiseModbus, 0xFFFF, nullptr},
        CrcPath{"ModbusSliced", internal::Crc16ModbusSliced, BitwiseModbus, 0xFFFF, nullptr},
        CrcPath{"ModbusFolded", internal::Crc16ModbusFolded, BitwiseModbus, 0xFFFF, internal::HasCarrylessMultiply},
        CrcPath{"ModbusFoldedWide", internal::Crc16ModbusFoldedWide, BitwiseModbus, 0xFFFF,
                internal::HasWideCarrylessMultiply},
        CrcPath{"ModbusDispatch", internal::Crc16Modbus, BitwiseModbus, 0xFFFF, nullptr},
        CrcPath{"XmodemBytewise", internal::Crc16XmodemBytewise, BitwiseXmodem, 0x0000, nullptr},
        CrcPath{"XmodemSliced", internal::Crc16XmodemSliced, BitwiseXmodem, 0x0000, nullptr},
        CrcPath{"XmodemFolded", internal::Crc16XmodemFolded, BitwiseXmodem, 0x0000, internal::HasCarrylessMultiply},
        CrcPath{"XmodemFoldedWide", internal::Crc16XmodemFoldedWide, BitwiseXmodem, 0x0000,
                internal::HasWideCarrylessMultiply},
        CrcPath{"XmodemDispatch", internal::Crc16Xmodem, BitwiseXmodem, 0x0000, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace ByteDomainTests
