/*
 * Checks conversion between hex text and bytes in both directions, and the wording of the errors
 * for malformed text. Three parameterized suites feed tables of tokens to HexText::Parse: one
 * compares the resulting bytes, the other two catch HexText::Error and inspect its token and
 * message. Plain tests cover the helpers for grouping digits, splitting a line and formatting
 * bytes, and the last one chains Format, SplitLine and Parse into a round trip.
 */
#include "HexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ValdraFrameTests {

using ValdraFrame::HexText;
using Bytes = std::vector<std::uint8_t>;

struct ParseCase {
  std::vector<std::string> tokens;
  Bytes expected;
};

class HexTextParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(HexTextParseTest, ReadsHexPairs) { EXPECT_EQ(HexText::Parse(GetParam().tokens), GetParam().expected); }

// Token boundaries carry no meaning for valid input: "01", "03" and "0103" both give 01 03.
// Separators may stand between pairs inside a token, digits may be of either case, and an empty
// token adds no bytes.
INSTANTIATE_TEST_SUITE_P(
    Forms, HexTextParseTest,
    testing::Values(ParseCase{{"01", "03"}, {0x01, 0x03}}, ParseCase{{"0103"}, {0x01, 0x03}},
                    ParseCase{{"01-03"}, {0x01, 0x03}}, ParseCase{{"01:03"}, {0x01, 0x03}},
                    ParseCase{{"0103-04:0506"}, {0x01, 0x03, 0x04, 0x05, 0x06}},
                    ParseCase{{"aB", "Cd", "eF"}, {0xAB, 0xCD, 0xEF}}, ParseCase{{"00", "ff"}, {0x00, 0xFF}},
                    ParseCase{{}, {}}, ParseCase{{""}, {}}, ParseCase{{"", "7F"}, {0x7F}}));

struct BadCase {
  std::vector<std::string> tokens;
  std::string offending;
  // Searched for as a substring of what(), so a row can give just the fragment that matters.
  std::string messagePart;
};

class HexTextBadInputTest : public testing::TestWithParam<BadCase> {};

TEST_P(HexTextBadInputTest, NamesTheOffendingToken) {
  try {
    HexText::Parse(GetParam().tokens);
    // Without this, input that Parse wrongly accepts would let the test pass with no check run.
    FAIL() << "no error";
  } catch (const HexText::Error& error) {
    EXPECT_EQ(error.Token(), GetParam().offending);
    const std::string message = error.what();
    EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

// Digits must pair up within each token and between separators: "01", "3" fails on "3", and "1-03"
// fails although a pair follows. A separator needs a pair on both sides, so leading, trailing and
// doubled ones fail. Control and non-ASCII bytes appear in the message as \xNN escapes.
INSTANTIATE_TEST_SUITE_P(
    Errors, HexTextBadInputTest,
    testing::Values(BadCase{{"01", "0G"}, "0G", "\"0G\": 'G' is not a hex digit"},
                    BadCase{{"013"}, "013", "\"013\": odd number of hex digits"},
                    BadCase{{"01", "3"}, "3", "odd number"}, BadCase{{"1-03"}, "1-03", "odd number"},
                    BadCase{{"01--03"}, "01--03", "separator"}, BadCase{{"-01"}, "-01", "separator"},
                    BadCase{{"01:"}, "01:", "separator"}, BadCase{{"-"}, "-", "separator"},
                    BadCase{{"0x01"}, "0x01", "'x' is not a hex digit"}, BadCase{{"01,02"}, "01,02", "','"},
                    BadCase{{"01", "0\x1b[2J"}, "0\x1b[2J", "\"0\\x1B[2J\""},
                    BadCase{{"\xC3\xA9"}, "\xC3\xA9", "\\xC3\\xA9"}));

// A long bad token is quoted by its start, its length and the place of the
// fault, so the message stays one short line whatever the input.
struct LongTokenCase {
  // Also the test name suffix, so it must be unique and hold only characters GoogleTest accepts in
  // names.
  const char* name;
  std::string token;
  std::string message;  // what() exactly
};

// GoogleTest uses this to print a parameter; otherwise a failure could dump the whole token.
std::ostream& operator<<(std::ostream& out, const LongTokenCase& c) { return out << c.name; }

class HexTextLongTokenTest : public testing::TestWithParam<LongTokenCase> {};

TEST_P(HexTextLongTokenTest, QuotesABoundedPrefixAndTheLength) {
  const LongTokenCase& c = GetParam();
  try {
    HexText::Parse(std::vector<std::string>{c.token});
    FAIL() << "no error";
  } catch (const HexText::Error& error) {
    EXPECT_EQ(error.what(), c.message);
    // Token() keeps the full input even when the message shortens it. Comparing sizes avoids
    // printing megabytes on failure.
    EXPECT_EQ(error.Token().size(), c.token.size());
  }
}

const std::string kZeros32(32, '0');

// The limit is 48 bytes: 47 zeros plus "G" is quoted whole with no position, while 48 zeros plus
// "G" makes 49 and is cut to 32. The cut counts input bytes, so 32 NULs become 128 characters of
// escapes. Positions start at 1, and a bad digit is reported ahead of an odd length.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HexTextLongTokenTest,
    testing::Values(
        LongTokenCase{"TenMegabytesBadDigitAtTheEnd", std::string(10'000'000, '0') + "x",
                      "\"" + kZeros32 + "\u2026\" (10,000,001 bytes): 'x' is not a hex digit (at byte 10,000,001)"},
        LongTokenCase{"TenMegabytesOfNul", std::string(10'000'000, '\0'),
                      "\"" + [] { std::string s; for (int i = 0; i < 32; ++i) s += "\\x00"; return s; }() +
                          "\u2026\" (10,000,000 bytes): '\\x00' is not a hex digit (at byte 1)"},
        LongTokenCase{"OddLength", std::string(1'001, 'a'),
                      "\"" + std::string(32, 'a') + "\u2026\" (1,001 bytes): odd number of hex digits (at byte 1,001)"},
        LongTokenCase{"JustOverTheLimit", std::string(HexText::kQuoteLimit, '0') + "G",
                      "\"" + kZeros32 + "\u2026\" (49 bytes): 'G' is not a hex digit (at byte 49)"},
        LongTokenCase{"AtTheLimitQuotedWhole", std::string(HexText::kQuoteLimit - 1, '0') + "G",
                      "\"" + std::string(HexText::kQuoteLimit - 1, '0') + "G\": 'G' is not a hex digit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexTextTest, GroupsThousands) {
  EXPECT_EQ(HexText::Grouped(0), "0");
  EXPECT_EQ(HexText::Grouped(999), "999");
  EXPECT_EQ(HexText::Grouped(1'000), "1,000");
  // Inner groups keep their leading zeros: 10, 000, 001.
  EXPECT_EQ(HexText::Grouped(10'000'001), "10,000,001");
  EXPECT_EQ(HexText::Grouped(123'456'789'012), "123,456,789,012");
}

TEST(HexTextTest, SplitLineAtAsciiWhiteSpace) {
  EXPECT_EQ(HexText::SplitLine("  01 03\t0000 \r"), (std::vector<std::string>{"01", "03", "0000"}));
  EXPECT_TRUE(HexText::SplitLine(" \t\r\v\f").empty());
  EXPECT_TRUE(HexText::SplitLine("").empty());
}

TEST(HexTextTest, FormatsUppercasePairsWithSingleSpaces) {
  EXPECT_EQ(HexText::Format(Bytes{0x01, 0x03, 0x84, 0x0a}), "01 03 84 0A");
  EXPECT_EQ(HexText::Format(Bytes{0xFF}), "FF");
  EXPECT_EQ(HexText::Format(Bytes{}), "");
}

TEST(HexTextTest, ParseOfFormatGivesTheBytesBack) {
  Bytes all(256);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
  // Covers all 256 byte values, so both digits of a pair take every value from 0 to F.
  EXPECT_EQ(HexText::Parse(HexText::SplitLine(HexText::Format(all))), all);
}

}  // namespace ValdraFrameTests
