/*
 * Runs the two integer checks over tables of texts, each row giving the expected answer of both.
 * Each text goes in as a view and as an owned string, and as a C string where it holds no embedded
 * terminator, so the ways of passing a text must agree. Null has its own test, since the table's
 * views cannot express it.
 */
#include "valdra/sundry/StringHelper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using Valdra::Common::Toolkit::Sundry::StringHelper;

struct TextCase {
  std::string_view text;
  bool isInteger;
  bool isPositiveInteger;
};

// Shows control and non-ASCII bytes as hexadecimal, so that failing cases can be told apart: a tab
// prints as \x9. The casts keep bytes from 0x80 up from turning negative where char is signed, and
// std::dec restores the stream for what is printed next.
std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  out << '"';
  for (char ch : c.text) {
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) {
      out << "\\x" << std::hex << static_cast<int>(static_cast<unsigned char>(ch)) << std::dec;
    } else {
      out << ch;
    }
  }
  return out << '"';
}

class StringHelperTest : public testing::TestWithParam<TextCase> {};

TEST_P(StringHelperTest, ChecksTheText) {
  const TextCase& c = GetParam();
  EXPECT_EQ(StringHelper::IsInteger(c.text), c.isInteger);
  EXPECT_EQ(StringHelper::IsPositiveInteger(c.text), c.isPositiveInteger);
  // The same through a std::string and a terminated C text.
  const std::string owned(c.text);
  EXPECT_EQ(StringHelper::IsInteger(owned), c.isInteger);
  // A C string ends at its first terminator: "5\0" would arrive as "5" and count as an integer,
  // against its row.
  if (owned.find('\0') == std::string::npos) {
    EXPECT_EQ(StringHelper::IsInteger(owned.c_str()), c.isInteger);
    EXPECT_EQ(StringHelper::IsPositiveInteger(owned.c_str()), c.isPositiveInteger);
  }
}

using namespace std::string_view_literals;

// The range is that of a signed 32-bit integer, judged by value and not by length, so leading
// zeros are allowed. Zero is an integer but not a positive one, whatever its sign.
INSTANTIATE_TEST_SUITE_P(
    Integers, StringHelperTest,
    testing::Values(TextCase{"42", true, true}, TextCase{"-7", true, false}, TextCase{"  5  ", true, true},
                    TextCase{"\t\n\v\f\r 9 \r\n", true, true}, TextCase{"+5", true, true},
                    TextCase{"0", true, false}, TextCase{"-0", true, false}, TextCase{"+0", true, false},
                    TextCase{"-1", true, false}, TextCase{"1", true, true},
                    TextCase{"2147483647", true, true}, TextCase{"-2147483648", true, false},
                    TextCase{"0000000000042", true, true}, TextCase{"-0000000002147483648", true, false}));

// The limits are passed by one on each side: 2147483648 and -2147483649. The no-break space
// literal is split before "5" because a hexadecimal escape would take that digit in.
INSTANTIATE_TEST_SUITE_P(
    NotIntegers, StringHelperTest,
    testing::Values(TextCase{"", false, false}, TextCase{"   ", false, false}, TextCase{"4.2", false, false},
                    TextCase{"2147483648", false, false}, TextCase{"-2147483649", false, false},
                    TextCase{"99999999999999999999", false, false}, TextCase{"+", false, false},
                    TextCase{"-", false, false}, TextCase{"+-5", false, false}, TextCase{"-+5", false, false},
                    TextCase{"--5", false, false}, TextCase{"- 5", false, false}, TextCase{"5 5", false, false},
                    TextCase{"5a", false, false}, TextCase{"0x10", false, false}, TextCase{"1,000", false, false},
                    TextCase{"1e3", false, false}, TextCase{"5-", false, false},
                    // No-break space, full-width five, Arabic-Indic five.
                    TextCase{"\xC2\xA0" "5", false, false}, TextCase{"\xEF\xBC\x95", false, false},
                    TextCase{"\xD9\xA5", false, false},
                    // An embedded terminator is a character like any other.
                    TextCase{"5\0"sv, false, false}));

TEST(StringHelperNullTest, ANullTextIsNoInteger) {
  EXPECT_FALSE(StringHelper::IsInteger(std::nullopt));
  EXPECT_FALSE(StringHelper::IsPositiveInteger(std::nullopt));
  // A null pointer must be recognised before its length is taken.
  const char* none = nullptr;
  EXPECT_FALSE(StringHelper::IsInteger(none));
  EXPECT_FALSE(StringHelper::IsPositiveInteger(none));
  const std::optional<std::string> absent;
  EXPECT_FALSE(StringHelper::IsInteger(absent));
  EXPECT_TRUE(StringHelper::IsInteger(std::optional<std::string>("12")));
}

}  // namespace
