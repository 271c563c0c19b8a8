/*
 * Checks reading and setting single bits and joining two bytes into an integer, then the range
 * errors for bad bit numbers and bit values. The error rows go through CatchArgumentError, which
 * runs the closure of a row and hands back what was thrown.
 */
#include "valdra/bytedomain/ByteHelper.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ArgumentErrorCase.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace ByteDomainTests {

using Valdra::Common::Toolkit::ByteDomain::ByteHelper;
using Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException;

TEST(ByteHelperTest, GetBitValueReadsEachBit) {
  EXPECT_EQ(ByteHelper::GetBitValue(0x80, 7), 1);
  EXPECT_EQ(ByteHelper::GetBitValue(0x80, 0), 0);
  // Tries each bit alone and its complement at each position, 64 pairs of reads, so a wrong mask
  // or a reversed bit order cannot pass.
  for (int bit = 0; bit < 8; ++bit) {
    const auto single = static_cast<std::uint8_t>(1u << bit);
    for (int probe = 0; probe < 8; ++probe) {
      EXPECT_EQ(ByteHelper::GetBitValue(single, probe), probe == bit ? 1 : 0);
      // The complement is computed as int, so the cast brings it back to eight bits.
      EXPECT_EQ(ByteHelper::GetBitValue(static_cast<std::uint8_t>(~single), probe), probe == bit ? 0 : 1);
    }
  }
}

struct SetBitCase {
  std::uint8_t value;
  std::int32_t bitNo;
  std::int32_t bitValue;
  std::uint8_t expected;
};

class ByteHelperSetBitValueTest : public testing::TestWithParam<SetBitCase> {};

TEST_P(ByteHelperSetBitValueTest, SetsOneBit) {
  const SetBitCase& c = GetParam();
  EXPECT_EQ(ByteHelper::SetBitValue(c.value, c.bitNo, c.bitValue), c.expected);
}

// Includes rows where the bit already has the requested value and the byte must stay as it is. Bit
// 7 turns 0x7F into 0xFF and 0x80 into 0x00.
INSTANTIATE_TEST_SUITE_P(Vectors, ByteHelperSetBitValueTest,
                         testing::Values(SetBitCase{0x00, 3, 1, 0x08}, SetBitCase{0xFF, 0, 0, 0xFE},
                                         SetBitCase{0x08, 3, 1, 0x08}, SetBitCase{0x00, 3, 0, 0x00},
                                         SetBitCase{0x7F, 7, 1, 0xFF}, SetBitCase{0x80, 7, 0, 0x00}));

// The first argument is the high byte: 0x12 * 256 + 0x34 = 4660, or 0x1234.
TEST(ByteHelperTest, GetInt32ValueIsABigEndianPair) {
  EXPECT_EQ(ByteHelper::GetInt32Value(0x12, 0x34), 0x1234);
  EXPECT_EQ(ByteHelper::GetInt32Value(0xFF, 0xFF), 65535);
  EXPECT_EQ(ByteHelper::GetInt32Value(0x00, 0x00), 0);
  // A set top bit must not make the result negative, so the pair is not sign-extended from 16
  // bits.
  EXPECT_EQ(ByteHelper::GetInt32Value(0x80, 0x00), 32768);
}

class ByteHelperArgumentTest : public testing::TestWithParam<ArgumentErrorCase> {};

TEST_P(ByteHelperArgumentTest, ThrowsTheNamedArgumentError) {
  const auto thrown = CatchArgumentError(GetParam().call);
  ASSERT_TRUE(thrown.has_value());
  EXPECT_EQ(thrown->type, GetParam().expectedType);
  EXPECT_EQ(thrown->paramName, GetParam().expectedParamName);
}

const std::type_index kRange = typeid(ArgumentOutOfRangeException);

// Valid bit numbers are 0 to 7 and valid bit values 0 and 1. SetBitBothBad passes two bad
// arguments and expects bitNo, which fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Checks, ByteHelperArgumentTest,
    testing::Values(ArgumentErrorCase{"GetBit8", [] { ByteHelper::GetBitValue(0, 8); }, kRange, "bitNo"},
                    ArgumentErrorCase{"GetBitMinus1", [] { ByteHelper::GetBitValue(0, -1); }, kRange, "bitNo"},
                    ArgumentErrorCase{"SetBit8", [] { ByteHelper::SetBitValue(0, 8, 1); }, kRange, "bitNo"},
                    ArgumentErrorCase{"SetBitBothBad", [] { ByteHelper::SetBitValue(0, -1, 2); }, kRange, "bitNo"},
                    ArgumentErrorCase{"SetValue2", [] { ByteHelper::SetBitValue(0, 0, 2); }, kRange, "bitValue"},
                    ArgumentErrorCase{"SetValueMinus1", [] { ByteHelper::SetBitValue(0, 7, -1); }, kRange, "bitValue"}),
    CaseName);

}  // namespace ByteDomainTests
