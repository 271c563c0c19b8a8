/*
 * Pins the check bytes and the assemble and validate pairs for three kinds of frame: two CRC-16
 * forms with two check bytes and an XOR checksum with one. Fixed vectors anchor the raw results,
 * because a round trip alone would also pass if both directions shared one mistake. Parameterized
 * round trips then feed each assembler's output to its own validator, flip check bits, and use one
 * handle as both input and output. A validator's bool tells whether the check bytes match, while
 * the payload is handed back either way. Null or too short arguments throw instead, before the
 * output buffer is assigned.
 */
#include "valdra/bytedomain/FrameCheckHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ArgumentErrorCase.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace ByteDomainTests {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;
using Valdra::Common::Toolkit::Platform::ArgumentNullException;
using Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException;

// Nine bytes whose check bytes are 37 4B for Modbus, 31 C3 for Korvel and 31 for XOR.
const ByteArray kText = ByteArray::FromText("123456789");
const ByteArray kRequest{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};

// ---- Known vectors ----------------------------------------------------------

struct CrcCase {
  // Also becomes the last part of the test's name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  ByteArray input;
  ByteArray modbus;
  ByteArray korvel;
};

std::ostream& operator<<(std::ostream& out, const CrcCase& c) { return out << c.name; }

class FrameCheckHelperCrcTest : public testing::TestWithParam<CrcCase> {};

TEST_P(FrameCheckHelperCrcTest, KnownVectors) {
  EXPECT_EQ(FrameCheckHelper::CalculateCrc16(GetParam().input), GetParam().modbus);
  EXPECT_EQ(FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator(GetParam().input), GetParam().korvel);
}

// The empty row exposes the starting values: FF FF for Modbus and 00 00 for Korvel. A single zero
// byte moves the first to BF 40 but leaves the second at 00 00, so the Korvel form cannot tell an
// empty input from one zero byte.
INSTANTIATE_TEST_SUITE_P(Vectors, FrameCheckHelperCrcTest,
                         testing::Values(CrcCase{"Text123456789", kText, {0x37, 0x4B}, {0x31, 0xC3}},
                                         CrcCase{"Empty", ByteArray::WithLength(0), {0xFF, 0xFF}, {0x00, 0x00}},
                                         CrcCase{"ModbusRequest", kRequest, {0x84, 0x0A}, {0xBB, 0x53}},
                                         CrcCase{"OneZeroByte", {0x00}, {0xBF, 0x40}, {0x00, 0x00}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameCheckHelperTest, Crc16FrameRoundTrip) {
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16(kRequest);
  EXPECT_EQ(frame, ByteArray({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
  ByteArray payload;
  EXPECT_TRUE(FrameCheckHelper::ValidateFrameByCrc16(frame, payload));
  EXPECT_EQ(payload, kRequest);
  EXPECT_FALSE(payload.IsSameObject(kRequest));

  // Built from the bytes, since copying the handle would name the same array and the write below
  // would change the frame too.
  ByteArray corrupted = ByteArray(frame.Span());
  corrupted[7] = 0x0B;
  ByteArray corruptedPayload;
  EXPECT_FALSE(FrameCheckHelper::ValidateFrameByCrc16(corrupted, corruptedPayload));
  // A failed check still hands back everything before the check bytes; only the return value tells
  // the caller not to use it.
  EXPECT_EQ(corruptedPayload, kRequest);
}

// Three bytes is the least a CRC validator accepts: two check bytes and one byte of payload. Two
// bytes are rejected with an exception, as the argument table below shows.
TEST(FrameCheckHelperTest, ShortestCrcFramesCheckAOneBytePayload) {
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16({0x42});
  ASSERT_EQ(frame.Length(), 3);
  ByteArray payload;
  EXPECT_TRUE(FrameCheckHelper::ValidateFrameByCrc16(frame, payload));
  EXPECT_EQ(payload, ByteArray({0x42}));
  const ByteArray korvel = FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator({0x42});
  EXPECT_TRUE(FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator(korvel, payload));
  EXPECT_EQ(payload, ByteArray({0x42}));
}

TEST(FrameCheckHelperTest, KorvelFrameCarriesTheCrcHighByteFirst) {
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator(kText);
  ASSERT_EQ(frame.Length(), 11);
  EXPECT_EQ(frame[9], 0x31);
  EXPECT_EQ(frame[10], 0xC3);
  ByteArray payload;
  EXPECT_TRUE(FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator(frame, payload));
  EXPECT_EQ(payload, kText);
  ByteArray other;
  // The two CRC kinds are not interchangeable: for this text the Modbus check expects 37 4B at the
  // end and finds 31 C3.
  EXPECT_FALSE(FrameCheckHelper::ValidateFrameByCrc16(frame, other));
  EXPECT_EQ(other, kText);
}

TEST(FrameCheckHelperTest, CheckSumFrames) {
  EXPECT_EQ(FrameCheckHelper::CalculateCheckSum(ByteArray::WithLength(0)), 0x00);
  EXPECT_EQ(FrameCheckHelper::CalculateCheckSum(kText), 0x31);
  EXPECT_EQ(FrameCheckHelper::AssemblyFrameByCheckSum({0x01, 0x02, 0x04}), ByteArray({0x01, 0x02, 0x04, 0x07}));
  ByteArray payload;
  EXPECT_TRUE(FrameCheckHelper::ValidateFrameByCheckSum({0x01, 0x02, 0x04, 0x07}, payload));
  EXPECT_EQ(payload, ByteArray({0x01, 0x02, 0x04}));
  // The shortest checksum frame: the XOR of the single byte 00 is 00, so an all-zero frame counts
  // as valid.
  EXPECT_TRUE(FrameCheckHelper::ValidateFrameByCheckSum({0x00, 0x00}, payload));
  EXPECT_EQ(payload, ByteArray({0x00}));
  EXPECT_FALSE(FrameCheckHelper::ValidateFrameByCheckSum({0x01, 0x02, 0x04, 0x08}, payload));
  // The buffer held 00 from the call before, so this shows that the failing call assigned it as
  // well.
  EXPECT_EQ(payload, ByteArray({0x01, 0x02, 0x04}));
}

// Lengths 0 to 69 cover the empty input and every possible tail after blocks of 8, 16 or 32 bytes,
// where a checksum that works on more than one byte at a time could go wrong. The fixed seed makes
// a failure repeat with the same bytes.
TEST(FrameCheckHelperTest, CheckSumOfLongBuffersMatchesAByteLoop) {
  std::mt19937 random(7);
  for (std::size_t n = 0; n < 70; ++n) {
    std::vector<std::uint8_t> bytes(n);
    std::uint8_t expected = 0;
    // Draws a byte, stores it in the buffer and folds it into the expected value in one step.
    for (auto& b : bytes) expected ^= (b = static_cast<std::uint8_t>(random()));
    EXPECT_EQ(FrameCheckHelper::CalculateCheckSum(ByteArray(bytes)), expected) << n;
  }
}

// ---- Validate hands back what Assemble was given ------------------------------

struct FrameKind {
  const char* name;
  std::function<ByteArray(const ByteArray&)> assemble;
  std::function<bool(const ByteArray&, ByteArray&)> validate;
  // How many bytes the assembler appends; the round trip uses it for the frame length and to find
  // the check bytes behind the payload.
  std::size_t checkBytes;
};

std::ostream& operator<<(std::ostream& out, const FrameKind& k) { return out << k.name; }

class FrameCheckHelperRoundTripTest : public testing::TestWithParam<FrameKind> {};

TEST_P(FrameCheckHelperRoundTripTest, ValidateOfAssembleIsTrueAndGivesThePayloadBack) {
  const FrameKind& kind = GetParam();
  std::mt19937 random(42);
  // Starts at 1 because a frame without payload is refused by the validators, even though the
  // checksum of an empty array is defined.
  for (std::size_t n = 1; n < 300; ++n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const ByteArray payload(bytes);
    const ByteArray frame = kind.assemble(payload);
    ASSERT_EQ(frame.size(), n + kind.checkBytes);
    ByteArray out;
    ASSERT_TRUE(kind.validate(frame, out)) << n;
    ASSERT_EQ(out, payload) << n;
    // Any single flipped bit in the check bytes is caught.
    for (std::size_t bit = 0; bit < 8 * kind.checkBytes; ++bit) {
      ByteArray bad(frame.Span());
      // The check bytes start at index n. With n = 5, bit 11 lands in byte 5 + 1 = 6 under the
      // mask 08. Each pass starts from a fresh copy, so exactly one bit differs.
      bad[n + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      ASSERT_FALSE(kind.validate(bad, out)) << n << " bit " << bit;
      ASSERT_EQ(out, payload);
    }
  }
}

// The output handle is the input handle here, so a validator must be done with the frame before it
// assigns the buffer. Afterwards the variable holds the six payload bytes without the check bytes.
TEST_P(FrameCheckHelperRoundTripTest, FrameAndBufferMayBeOneObject) {
  const FrameKind& kind = GetParam();
  ByteArray frame = kind.assemble(kRequest);
  EXPECT_TRUE(kind.validate(frame, frame));
  EXPECT_EQ(frame, kRequest);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FrameCheckHelperRoundTripTest,
                         testing::Values(FrameKind{"Modbus", FrameCheckHelper::AssemblyFrameByCrc16,
                                                   FrameCheckHelper::ValidateFrameByCrc16, 2},
                                         FrameKind{"Korvel", FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator,
                                                   FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator, 2},
                                         FrameKind{"Xor", FrameCheckHelper::AssemblyFrameByCheckSum,
                                                   FrameCheckHelper::ValidateFrameByCheckSum, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Argument checks ----------------------------------------------------------

const std::type_index kNullError = typeid(ArgumentNullException);
// Type indexes compare the exact type, so an exception of a base or derived class does not pass
// for the expected one.
const std::type_index kRangeError = typeid(ArgumentOutOfRangeException);
// A default-made handle is null, which differs from an array of length zero: null raises the null
// error, while an empty array has a valid CRC and as a frame raises the range error.
const ByteArray kNull;

// Validate with a `buffer` that must stay untouched when the call throws.
std::function<void()> ValidateKeepsBuffer(bool (*validate)(const ByteArray&, ByteArray&), ByteArray frame) {
  // Both arguments are captured by value, because the callable is kept in the table and runs long
  // after this function has returned.
  return [validate, frame] {
    const ByteArray before{0xEE};
    // Shares the array of the other handle, so comparing identity notices any assignment, even one
    // of equal bytes.
    ByteArray buffer = before;
    try {
      validate(frame, buffer);
    } catch (...) {
      EXPECT_TRUE(buffer.IsSameObject(before)) << "buffer was assigned before the throw";
      // Rethrown unchanged so that the test can still inspect the type and parameter name. A call
      // that does not throw simply returns, and the test then fails for want of an error.
      throw;
    }
  };
}

class FrameCheckHelperArgumentTest : public testing::TestWithParam<ArgumentErrorCase> {};

TEST_P(FrameCheckHelperArgumentTest, ThrowsTheNamedArgumentError) {
  const auto thrown = CatchArgumentError(GetParam().call);
  ASSERT_TRUE(thrown.has_value());
  EXPECT_EQ(thrown->type, GetParam().expectedType);
  EXPECT_EQ(thrown->paramName, GetParam().expectedParamName);
}

// The expected names follow each function's own parameter: "buffer" for the CRC calls,
// "inputValue" for the checksum calls and "frame" for validation. The two-byte frames FF FF and 00
// 00 are exactly the CRCs of an empty payload, so they would match if only the check bytes were
// compared; the length rule has to refuse them first.
INSTANTIATE_TEST_SUITE_P(
    Checks, FrameCheckHelperArgumentTest,
    testing::Values(
        ArgumentErrorCase{"Crc16Null", [] { FrameCheckHelper::CalculateCrc16(kNull); }, kNullError, "buffer"},
        ArgumentErrorCase{"KorvelCrcNull", [] { FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator(kNull); },
                          kNullError, "buffer"},
        ArgumentErrorCase{"AssembleCrc16Null", [] { FrameCheckHelper::AssemblyFrameByCrc16(kNull); }, kNullError,
                          "buffer"},
        ArgumentErrorCase{"AssembleKorvelNull",
                          [] { FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator(kNull); }, kNullError,
                          "buffer"},
        ArgumentErrorCase{"CheckSumNull", [] { FrameCheckHelper::CalculateCheckSum(kNull); }, kNullError,
                          "inputValue"},
        ArgumentErrorCase{"AssembleCheckSumNull", [] { FrameCheckHelper::AssemblyFrameByCheckSum(kNull); },
                          kNullError, "inputValue"},
        ArgumentErrorCase{"ValidateCrc16Null", ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCrc16, kNull),
                          kNullError, "frame"},
        ArgumentErrorCase{"ValidateCrc16Empty",
                          ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCrc16, ByteArray::WithLength(0)),
                          kRangeError, "frame"},
        ArgumentErrorCase{"ValidateCrc16TwoBytes",
                          ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCrc16, {0xFF, 0xFF}), kRangeError,
                          "frame"},
        ArgumentErrorCase{"ValidateKorvelNull",
                          ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator, kNull),
                          kNullError, "frame"},
        ArgumentErrorCase{"ValidateKorvelTwoBytes",
                          ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator,
                                              {0x00, 0x00}),
                          kRangeError, "frame"},
        ArgumentErrorCase{"ValidateCheckSumNull", ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCheckSum, kNull),
                          kNullError, "frame"},
        ArgumentErrorCase{"ValidateCheckSumOneByte",
                          ValidateKeepsBuffer(FrameCheckHelper::ValidateFrameByCheckSum, {0x07}), kRangeError,
                          "frame"}),
    CaseName);

}  // namespace ByteDomainTests
