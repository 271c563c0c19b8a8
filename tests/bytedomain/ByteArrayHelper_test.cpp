/*
 * Exercises the byte-array functions through tables of rows and single direct calls. In the
 * argument tests each row carries a closure, CatchArgumentError runs it, and the caught type,
 * parameter name and message are checked; a second test walks the same table again to compare
 * messages. IndexOf and its internal search routines are compared with PlainScan, a simple
 * reference, on generated data. Copies of an array share their bytes, so tests that look for
 * unwanted changes compare against a freshly built array, and tests that want a new result check
 * object identity as well as content.
 */
#include "valdra/bytedomain/ByteArrayHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <limits>
#include <random>
#include <span>
#include <set>
#include <vector>

#include "ArgumentErrorCase.h"
#include "valdra/bytedomain/internal/ByteSearch.h"
#include "valdra/bytedomain/internal/CpuFeatures.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/FormatException.h"

namespace ByteDomainTests {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
using Valdra::Common::Toolkit::Platform::ArgumentNullException;
using Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException;
using Valdra::Common::Toolkit::Platform::FormatException;

// Used as a length to push startIndex + length past the 64-bit range: 3 + kMaxInt64 does not fit,
// so a bounds check has to reject it without relying on that sum. It also serves as a start index
// far past the end.
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

// A default-constructed array is null, which is a different state from the zero-length array that
// Empty returns.
const ByteArray kNull;
ByteArray Empty() { return ByteArray::WithLength(0); }
// Builds new storage on each call. Comparing a target with Abcd() therefore detects changed bytes,
// while comparing it with a copy of itself would not, since both would show the change.
ByteArray Abcd() { return ByteArray{0x0A, 0x0B, 0x0C, 0x0D}; }

// ---- Argument checks: type and parameter name, in parameter order --------

class ByteArrayHelperArgumentTest : public testing::TestWithParam<ArgumentErrorCase> {};

// The first assertion has to stop the test when nothing was caught, because the lines after it
// dereference the optional.
TEST_P(ByteArrayHelperArgumentTest, ThrowsTheNamedArgumentError) {
  const ArgumentErrorCase& c = GetParam();
  const auto thrown = CatchArgumentError(c.call);
  ASSERT_TRUE(thrown.has_value());
  EXPECT_EQ(thrown->type, c.expectedType);
  EXPECT_EQ(thrown->paramName, c.expectedParamName);
  EXPECT_FALSE(thrown->message.empty());
}

// Type identities are compared for equality, so a row tells a null error from a range error
// instead of accepting any argument exception.
const std::type_index kNullError = typeid(ArgumentNullException);
const std::type_index kRangeError = typeid(ArgumentOutOfRangeException);

// Rows with more than one bad argument fix the order of the checks. SubNullTarget passes null, -1
// and 0 and must report the target; SubNegativeStart passes -1 and 0 and must report startIndex,
// not length. Reordering checks in a function changes which name the caller sees and breaks these
// rows.
std::vector<ArgumentErrorCase> ArgumentCases() {
  const ByteArray one{1};
  // The bounds follow from the four bytes of Abcd: start 4 is already outside, and start 3 with
  // length 2 would end at 5. A zero length is an error for both SubByteArray and Remove, not a
  // request for an empty result.
  return {
      {"AppendNullFront", [] { ByteArrayHelper::AppendByteArray(kNull, ByteArray{1}); }, kNullError, "frontByteArray"},
      {"AppendBothNull", [] { ByteArrayHelper::AppendByteArray(kNull, kNull); }, kNullError, "frontByteArray"},
      {"AppendNullBack", [] { ByteArrayHelper::AppendByteArray(ByteArray{1}, kNull); }, kNullError, "backByteArray"},
      {"IndexOfNullTarget", [] { ByteArrayHelper::IndexOf(kNull, ByteArray{1}); }, kNullError, "targetByteArray"},
      {"IndexOfBothNull", [] { ByteArrayHelper::IndexOf(kNull, kNull); }, kNullError, "targetByteArray"},
      {"IndexOfNullSearch", [] { ByteArrayHelper::IndexOf(ByteArray{1}, kNull); }, kNullError, "searchByteArray"},
      {"SubNullTarget", [] { ByteArrayHelper::SubByteArray(kNull, -1, 0); }, kNullError, "targetByteArray"},
      {"SubNegativeStart", [] { ByteArrayHelper::SubByteArray(Abcd(), -1, 0); }, kRangeError, "startIndex"},
      {"SubStartAtLength", [] { ByteArrayHelper::SubByteArray(Abcd(), 4, 0); }, kRangeError, "startIndex"},
      {"SubEmptyTarget", [] { ByteArrayHelper::SubByteArray(Empty(), 0, 1); }, kRangeError, "startIndex"},
      {"SubZeroLength", [] { ByteArrayHelper::SubByteArray(Abcd(), 1, 0); }, kRangeError, "length"},
      {"SubNegativeLength", [] { ByteArrayHelper::SubByteArray(Abcd(), 1, -5); }, kRangeError, "length"},
      {"SubPastEnd", [] { ByteArrayHelper::SubByteArray(Abcd(), 3, 2); }, kRangeError, "length"},
      {"SubSumOverflows", [] { ByteArrayHelper::SubByteArray(Abcd(), 3, kMaxInt64); }, kRangeError, "length"},
      {"RemoveNullTarget", [] { ByteArrayHelper::Remove(kNull, 0, 1); }, kNullError, "targetByteArray"},
      {"RemoveNegativeStart", [] { ByteArrayHelper::Remove(Abcd(), std::numeric_limits<std::int64_t>::min(), 1); },
       kRangeError, "startIndex"},
      {"RemoveStartPastLength", [] { ByteArrayHelper::Remove(Abcd(), kMaxInt64, 1); }, kRangeError, "startIndex"},
      {"RemoveZeroLength", [] { ByteArrayHelper::Remove(Abcd(), 0, 0); }, kRangeError, "length"},
      {"RemovePastEnd", [] { ByteArrayHelper::Remove(Abcd(), 0, 5); }, kRangeError, "length"},
      {"RemoveSumOverflows", [] { ByteArrayHelper::Remove(Abcd(), 1, kMaxInt64); }, kRangeError, "length"},
      {"AreEqualNullFirst", [] { ByteArrayHelper::AreEqual(kNull, ByteArray{1}); }, kNullError, "compareByteArray1"},
      {"AreEqualBothNull", [] { ByteArrayHelper::AreEqual(kNull, kNull); }, kNullError, "compareByteArray1"},
      {"AreEqualNullSecond", [] { ByteArrayHelper::AreEqual(ByteArray{1}, kNull); }, kNullError, "compareByteArray2"},
      {"IsPositiveLongIntegerNull", [] { ByteArrayHelper::IsPositiveLongInteger(kNull); }, kNullError, "inputValue"},
      {"PadLeftNull", [] { ByteArrayHelper::PadLeft(kNull, 0, 0); }, kNullError, "inputValue"},
      {"PadLeftZeroWidth", [] { ByteArrayHelper::PadLeft(ByteArray{1}, 0, 0); }, kRangeError, "totalWidth"},
      {"PadLeftNegativeWidth", [] { ByteArrayHelper::PadLeft(Empty(), 0, -3); }, kRangeError, "totalWidth"},
      {"PadRightNull", [] { ByteArrayHelper::PadRight(kNull, 0, 0); }, kNullError, "inputValue"},
      {"PadRightZeroWidth", [] { ByteArrayHelper::PadRight(ByteArray{1}, 0, 0); }, kRangeError, "totalWidth"},
      {"ToHexTextNull", [] { ByteArrayHelper::ToHexText(kNull); }, kNullError, "inputValue"},
  };
}

// The last argument supplies the test name suffixes, which gtest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Checks, ByteArrayHelperArgumentTest, testing::ValuesIn(ArgumentCases()), CaseName);

// Equal messages collapse in the set, so its size falls below the count of sites as soon as two
// checks share the same text.
TEST(ByteArrayHelperArgumentTextTest, EachCheckSiteHasItsOwnMessage) {
  // One call per check site (the "both null" rows repeat a site).
  std::set<std::string> messages;
  std::size_t sites = 0;
  for (const ArgumentErrorCase& c : ArgumentCases()) {
    // These rows reach a check that another row already covers; SubNegativeLength, for example,
    // repeats SubZeroLength. A new row that repeats a site has to be listed here too, or it raises
    // the count without adding a message and the final comparison fails.
    if (c.name.find("BothNull") != std::string::npos || c.name == "SubEmptyTarget" ||
        c.name == "SubNegativeLength" || c.name == "SubSumOverflows" || c.name == "RemoveSumOverflows" ||
        c.name == "PadLeftNegativeWidth") {
      continue;
    }
    const auto thrown = CatchArgumentError(c.call);
    // Stops before the optional is dereferenced and names the row, since this loop has no per-row
    // test name.
    ASSERT_TRUE(thrown.has_value()) << c.name;
    messages.insert(thrown->message);
    ++sites;
  }
  EXPECT_EQ(messages.size(), sites);
}

// The trace has to show the function the caller used, even if the exception is raised deeper down.
TEST(ByteArrayHelperArgumentTest, StackTraceNamesThePublicFunction) {
  // The opening parenthesis in each expected name ends the match, so a longer function name with
  // the same beginning would not satisfy it.
  for (const auto& [call, name] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[] { ByteArrayHelper::SubByteArray(Abcd(), 9, 1); }, "ByteArrayHelper::SubByteArray("},
           {[] { ByteArrayHelper::Remove(kNull, 0, 1); }, "ByteArrayHelper::Remove("},
           {[] { ByteArrayHelper::PadRight(Abcd(), 0, -1); }, "ByteArrayHelper::PadRight("},
           {[] { ByteArrayHelper::IndexOf(kNull, kNull); }, "ByteArrayHelper::IndexOf("}}) {
    try {
      call();
      // Records a failure without throwing, so the loop goes on to the remaining functions.
      ADD_FAILURE() << name << " did not throw";
    } catch (const Valdra::Common::Toolkit::Platform::ArgumentException& error) {
      ASSERT_TRUE(error.StackTrace().has_value());
      EXPECT_NE(error.StackTrace()->find(name), std::string::npos) << *error.StackTrace();
    }
  }
}

// Start 2 with length 3 would end at 5 in a four-byte array, and a width of 0 is out of range, so
// all three calls throw; the target must still hold its original bytes afterwards.
TEST(ByteArrayHelperArgumentTest, InputsAreUnchangedAfterAThrow) {
  const ByteArray target = Abcd();
  EXPECT_THROW(ByteArrayHelper::Remove(target, 2, 3), ArgumentOutOfRangeException);
  EXPECT_THROW(ByteArrayHelper::SubByteArray(target, 2, 3), ArgumentOutOfRangeException);
  EXPECT_THROW(ByteArrayHelper::PadLeft(target, 0xFF, 0), ArgumentOutOfRangeException);
  EXPECT_EQ(target, Abcd());
}

// ---- Results --------------------------------------------------------------

TEST(ByteArrayHelperTest, AppendAlwaysReturnsANewArray) {
  const ByteArray front{1, 2};
  const ByteArray empty = Empty();
  EXPECT_EQ(ByteArrayHelper::AppendByteArray(front, ByteArray{3}), ByteArray({1, 2, 3}));
  // Even with nothing to copy, the result is a non-null array with an identity of its own.
  const ByteArray bothEmpty = ByteArrayHelper::AppendByteArray(empty, empty);
  EXPECT_FALSE(bothEmpty.IsNull());
  EXPECT_EQ(bothEmpty.Length(), 0);
  EXPECT_FALSE(bothEmpty.IsSameObject(empty));
  // Returning front itself when the back is empty would pass the equality check but fail the
  // identity check. The difference matters because a write through a shared array would show in
  // the caller's input.
  const ByteArray copy = ByteArrayHelper::AppendByteArray(front, empty);
  EXPECT_EQ(copy, front);
  EXPECT_FALSE(copy.IsSameObject(front));
  EXPECT_EQ(ByteArrayHelper::AppendByteArray(empty, front), front);
}

// The expected value is the zero-based start of the first match, or -1 when there is none.
struct IndexOfCase {
  std::vector<std::uint8_t> target;
  std::vector<std::uint8_t> search;
  std::int64_t expected;
};

class ByteArrayHelperIndexOfTest : public testing::TestWithParam<IndexOfCase> {};

TEST_P(ByteArrayHelperIndexOfTest, FindsTheFirstOccurrence) {
  const IndexOfCase& c = GetParam();
  EXPECT_EQ(ByteArrayHelper::IndexOf(ByteArray(c.target), ByteArray(c.search)), c.expected);
}

// An empty search yields -1, even in an empty target, where many search functions would answer 0.
// In the last row the needle 0 0 1 fails at start 0 on its third byte and matches at both 1 and 4;
// the answer 1 shows that a partial match must not make the search skip too far.
INSTANTIATE_TEST_SUITE_P(Vectors, ByteArrayHelperIndexOfTest,
                         testing::Values(IndexOfCase{{1, 2, 3, 2, 3}, {2, 3}, 1},
                                         IndexOfCase{{1, 2}, {1, 2, 3}, -1},
                                         IndexOfCase{{1, 2, 3}, {}, -1},
                                         IndexOfCase{{}, {}, -1},
                                         IndexOfCase{{}, {1}, -1},
                                         IndexOfCase{{1, 2, 3}, {1, 2, 3}, 0},
                                         IndexOfCase{{1, 2, 3}, {3}, 2},
                                         IndexOfCase{{1, 2, 3}, {4}, -1},
                                         IndexOfCase{{0, 0, 0, 1, 0, 0, 1}, {0, 0, 1}, 1}));

// The scan IndexOf must agree with: every start position, first match wins.
std::int64_t PlainScan(const std::vector<std::uint8_t>& target, const std::vector<std::uint8_t>& search) {
  // Without the test for an empty search, the loop below would report a match at 0, because j
  // would equal the search size at once.
  if (search.empty() || search.size() > target.size()) return -1;
  // The bound is written as a sum so that no unsigned subtraction can wrap. With 5 target bytes
  // and 2 search bytes, i runs from 0 to 3.
  for (std::size_t i = 0; i + search.size() <= target.size(); ++i) {
    std::size_t j = 0;
    while (j < search.size() && target[i + j] == search[j]) ++j;
    // Starts are tried in ascending order, so the first complete match is also the lowest index.
    if (j == search.size()) return static_cast<std::int64_t>(i);
  }
  return -1;
}

TEST(ByteArrayHelperIndexOfSearchTest, EveryPathAgreesWithThePlainScan) {
  // Small alphabets and periodic needles reach every branch of Two-Way.
  namespace internal = Valdra::Common::Toolkit::ByteDomain::internal;
  // The fixed seed gives the same sequence on each run, so the round number in a failure message
  // is enough to reproduce it.
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    // Gives 1 to 3 symbols. With a single symbol both buffers are all zeros, so a needle that fits
    // matches at 0.
    const int alphabet = 1 + static_cast<int>(random() % 3);
    const std::size_t n = random() % 300;
    // Needles have 1 to 8 bytes, or 1 to 40 in each fourth round, and are never empty. They may be
    // longer than the target, in which case the expected result is -1.
    const std::size_t m = 1 + random() % (round % 4 == 0 ? 40 : 8);
    std::vector<std::uint8_t> target(n);
    std::vector<std::uint8_t> search(m);
    for (auto& b : target) b = static_cast<std::uint8_t>(random() % alphabet);
    if (round % 3 == 0) {
      // A periodic needle: a short word repeated, with a tail.
      const std::size_t period = 1 + random() % 4;
      // The first period bytes are random and each later byte repeats the one a period earlier:
      // with period 2 and m = 5 the needle reads a b a b a.
      for (std::size_t i = 0; i < m; ++i) search[i] = i < period ? static_cast<std::uint8_t>(random() % alphabet) : search[i - period];
    } else {
      for (auto& b : search) b = static_cast<std::uint8_t>(random() % alphabet);
    }
    // The size test keeps n - m + 1 from wrapping, since both are unsigned. Offsets 0 to n - m are
    // possible, so the needle can also end exactly at the last byte.
    if (round % 5 == 0 && n >= m) {
      // Plant the needle somewhere.
      const std::size_t at = random() % (n - m + 1);
      std::copy(search.begin(), search.end(), target.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Computed after planting and not taken from the planted offset, because small alphabets often
    // produce an earlier match.
    const std::int64_t expected = PlainScan(target, search);
    ASSERT_EQ(internal::FindFirstTwoWay(target, search), expected) << "round " << round;
    ASSERT_EQ(internal::FindFirstDirect(target, search), expected) << "round " << round;
    ASSERT_EQ(internal::FindFirstFiltered(target, search), expected) << "round " << round;
    // AVX2 instructions fault on a processor that lacks them, so the wide routine may be called
    // only behind this check.
    if (internal::HasAvx2()) {
      ASSERT_EQ(internal::FindFirstFilteredWide(target, search), expected) << "round " << round;
    }
    ASSERT_EQ(internal::FindFirstLong(target, search), expected) << "round " << round;
    ASSERT_EQ(ByteArrayHelper::IndexOf(ByteArray(target), ByteArray(search)), expected) << "round " << round;
  }
}

// Haystacks where every position passes the first-and-last-byte filter and
// fails the full compare: the filter must hand over to Two-Way, and the
// answer must not change wherever the needle sits relative to that point.
TEST(ByteArrayHelperIndexOfSearchTest, FiltersHandOverOnNearMisses) {
  namespace internal = Valdra::Common::Toolkit::ByteDomain::internal;
  // Pairs a search routine with its name for messages and a flag saying whether this processor can
  // run it.
  struct Path {
    const char* name;
    std::int64_t (*find)(std::span<const std::uint8_t>, std::span<const std::uint8_t>) noexcept;
    bool available;
  };
  const Path paths[] = {{"Filtered", internal::FindFirstFiltered, true},
                        {"FilteredWide", internal::FindFirstFilteredWide, internal::HasAvx2()},
                        {"Long", internal::FindFirstLong, true}};
  // The needle has 2 * half + 1 bytes, so these values give lengths of 3, 15, 81 and 601.
  for (const std::size_t half : {1u, 7u, 40u, 300u}) {
    // 0...0 1 0...0: first and last bytes are zeros, as is all the haystack.
    std::vector<std::uint8_t> search(2 * half + 1, 0);
    search[half] = 1;
    for (const std::size_t plantAt : {std::size_t{0}, std::size_t{5}, std::size_t{3000}, std::size_t{39000}}) {
      std::vector<std::uint8_t> target(40000, 0);
      std::int64_t expected = -1;
      // Each current combination fits, the largest ending at 39000 + 601 = 39601. The test guards
      // the write below if a longer needle or later position is added; expected then stays -1.
      if (plantAt + search.size() <= target.size()) {
        // The haystack is already zero, so one byte plants the whole needle. It is also the only 1
        // present, which leaves plantAt as the sole possible match.
        target[plantAt + half] = 1;
        expected = static_cast<std::int64_t>(plantAt);
      }
      // Confirms the hand-derived answer with the reference before the routines are judged by it.
      ASSERT_EQ(PlainScan(target, search), expected);
      for (const Path& path : paths) {
        if (!path.available) continue;
        EXPECT_EQ(path.find(target, search), expected) << path.name << " half " << half << " at " << plantAt;
      }
    }
    // With no 1 anywhere, the search has to get through the whole haystack on near misses and
    // still report nothing.
    const std::vector<std::uint8_t> none(40000, 0);
    for (const Path& path : paths) {
      if (path.available) {
        EXPECT_EQ(path.find(none, search), -1) << path.name << " half " << half;
      }
    }
  }
}

TEST(ByteArrayHelperIndexOfSearchTest, LongWorstCaseNeedle) {
  // Zero bytes with a needle of zeros ending in 01: the case that makes a
  // plain scan quadratic.
  std::vector<std::uint8_t> target(1 << 16, 0);
  std::vector<std::uint8_t> search(1001, 0);
  search.back() = 1;
  EXPECT_EQ(ByteArrayHelper::IndexOf(ByteArray(target), ByteArray(search)), -1);
  // The needle's only 1 is at its index 1000, so the match must start 1000 bytes before this
  // position, at 49000.
  target[50000] = 1;
  EXPECT_EQ(ByteArrayHelper::IndexOf(ByteArray(target), ByteArray(search)), 50000 - 1000);
}

// One range drives two functions: sub is what SubByteArray returns and removed is what Remove
// leaves. Together they account for the four bytes of Abcd.
struct RangeCase {
  std::int64_t startIndex;
  std::int64_t length;
  std::vector<std::uint8_t> sub;
  std::vector<std::uint8_t> removed;
};

class ByteArrayHelperRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ByteArrayHelperRangeTest, CutsAndRemovesTheRange) {
  const RangeCase& c = GetParam();
  const ByteArray target = Abcd();
  EXPECT_EQ(ByteArrayHelper::SubByteArray(target, c.startIndex, c.length), ByteArray(c.sub));
  EXPECT_EQ(ByteArrayHelper::Remove(target, c.startIndex, c.length), ByteArray(c.removed));
  EXPECT_EQ(target, Abcd());
}

// Start 1 with length 2 cuts 0B 0C and leaves 0A 0D. The other rows touch the edges: the whole
// array, only the last byte and only the first.
INSTANTIATE_TEST_SUITE_P(Vectors, ByteArrayHelperRangeTest,
                         testing::Values(RangeCase{1, 2, {0x0B, 0x0C}, {0x0A, 0x0D}},
                                         RangeCase{0, 4, {0x0A, 0x0B, 0x0C, 0x0D}, {}},
                                         RangeCase{3, 1, {0x0D}, {0x0A, 0x0B, 0x0C}},
                                         RangeCase{0, 1, {0x0A}, {0x0B, 0x0C, 0x0D}}));

// Checks for null separately, since a null result would be a different answer from an empty one.
TEST(ByteArrayHelperTest, RemovingEverythingGivesANewEmptyArray) {
  const ByteArray result = ByteArrayHelper::Remove(ByteArray{0x0A}, 0, 1);
  EXPECT_FALSE(result.IsNull());
  EXPECT_EQ(result.Length(), 0);
}

// A full-range cut must not be shortened to returning the target, because the two would then share
// their bytes.
TEST(ByteArrayHelperTest, SubByteArrayOfTheWholeArrayIsACopy) {
  const ByteArray target = Abcd();
  const ByteArray whole = ByteArrayHelper::SubByteArray(target, 0, 4);
  EXPECT_EQ(whole, target);
  EXPECT_FALSE(whole.IsSameObject(target));
}

// Two empty arrays count as not equal here, whereas operator== treats them as equal, as the range
// table relies on when Remove leaves nothing. The two comparisons are therefore not
// interchangeable.
TEST(ByteArrayHelperTest, AreEqualNeedsAtLeastOneEqualByte) {
  EXPECT_FALSE(ByteArrayHelper::AreEqual(Empty(), Empty()));
  const ByteArray one{1};
  EXPECT_TRUE(ByteArrayHelper::AreEqual(one, ByteArray{1}));
  EXPECT_TRUE(ByteArrayHelper::AreEqual(one, one));
  EXPECT_FALSE(ByteArrayHelper::AreEqual(ByteArray{1, 2}, ByteArray{1, 3}));
  EXPECT_FALSE(ByteArrayHelper::AreEqual(ByteArray{1, 2}, ByteArray{1}));
  EXPECT_FALSE(ByteArrayHelper::AreEqual(ByteArray{1}, Empty()));
}

struct IntegerTextCase {
  const char* text;
  bool expected;
};

class ByteArrayHelperIsPositiveLongIntegerTest : public testing::TestWithParam<IntegerTextCase> {};

// The quotes in the failure message make leading and trailing spaces in the text visible.
TEST_P(ByteArrayHelperIsPositiveLongIntegerTest, ReadsAsciiDigitsWithinInt64) {
  EXPECT_EQ(ByteArrayHelper::IsPositiveLongInteger(ByteArray::FromText(GetParam().text)), GetParam().expected)
      << '"' << GetParam().text << '"';
}

// The limit is the value, not the digit count: three zeros before the 19-digit maximum still pass,
// and one more than the maximum fails with or without them. Zero is accepted despite the
// function's name, while signs, spaces and a decimal point are rejected.
INSTANTIATE_TEST_SUITE_P(Vectors, ByteArrayHelperIsPositiveLongIntegerTest,
                         testing::Values(IntegerTextCase{"9223372036854775807", true},
                                         IntegerTextCase{"9223372036854775808", false},
                                         IntegerTextCase{"0009223372036854775807", true},
                                         IntegerTextCase{"0009223372036854775808", false},
                                         IntegerTextCase{"99999999999999999999999999", false},
                                         IntegerTextCase{"0", true}, IntegerTextCase{"000", true},
                                         IntegerTextCase{"12a", false}, IntegerTextCase{"-5", false},
                                         IntegerTextCase{"+5", false}, IntegerTextCase{" 5", false},
                                         IntegerTextCase{"5 ", false}, IntegerTextCase{"1.0", false}));

// The 0x00 after a digit must be rejected as a byte of its own, not read as the end of the text.
// An empty array throws FormatException instead of returning false, and a null one raises the
// argument error in the table above.
TEST(ByteArrayHelperIsPositiveLongIntegerTest, RejectsNonAsciiBytesAndAnEmptyArray) {
  EXPECT_FALSE(ByteArrayHelper::IsPositiveLongInteger(ByteArray{0x31, 0x00}));
  EXPECT_FALSE(ByteArrayHelper::IsPositiveLongInteger(ByteArray{0xD9, 0xA3}));  // Arabic-Indic digit three
  EXPECT_THROW(ByteArrayHelper::IsPositiveLongInteger(Empty()), FormatException);
}

// The widths are equal to and below the input length, so nothing is padded or cut off. The result
// is the input object itself, so a caller that writes to it also changes the input.
TEST(ByteArrayHelperPadTest, ReturnsTheVeryInputWhenWideEnough) {
  const ByteArray input{1, 2};
  EXPECT_TRUE(ByteArrayHelper::PadLeft(input, 0x00, 2).IsSameObject(input));
  EXPECT_TRUE(ByteArrayHelper::PadRight(input, 0x00, 1).IsSameObject(input));
}

// The fill count is the total width minus the length: 4 - 2 = 2 bytes, placed before or after the
// content. An empty input becomes fill bytes only.
TEST(ByteArrayHelperPadTest, PadsToTheTotalWidth) {
  const ByteArray input{1, 2};
  EXPECT_EQ(ByteArrayHelper::PadLeft(input, 0xFF, 4), ByteArray({0xFF, 0xFF, 1, 2}));
  EXPECT_EQ(ByteArrayHelper::PadRight(input, 0xFF, 4), ByteArray({1, 2, 0xFF, 0xFF}));
  EXPECT_EQ(ByteArrayHelper::PadLeft(Empty(), 0x20, 3), ByteArray({0x20, 0x20, 0x20}));
  EXPECT_EQ(ByteArrayHelper::PadRight(Empty(), 0x20, 1), ByteArray({0x20}));
  EXPECT_EQ(input, ByteArray({1, 2}));
}

struct HexTextCase {
  std::vector<std::uint8_t> bytes;
  const char* expected;
};

class ByteArrayHelperToHexTextTest : public testing::TestWithParam<HexTextCase> {};

TEST_P(ByteArrayHelperToHexTextTest, WritesUppercasePairsJoinedByDashes) {
  EXPECT_EQ(ByteArrayHelper::ToHexText(ByteArray(GetParam().bytes)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, ByteArrayHelperToHexTextTest,
                         testing::Values(HexTextCase{{}, ""}, HexTextCase{{0x0A}, "0A"},
                                         HexTextCase{{0x00, 0xFF, 0x10}, "00-FF-10"},
                                         HexTextCase{{0x0A, 0xFF, 0x10}, "0A-FF-10"},
                                         HexTextCase{{0xAB, 0xCD, 0xEF, 0x01, 0x23}, "AB-CD-EF-01-23"}));

// Covers each high and low digit, including the leading zero of values below 0x10.
TEST(ByteArrayHelperToHexTextTest, EveryByteValue) {
  std::vector<std::uint8_t> all(256);
  for (std::size_t i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  const std::string text = ByteArrayHelper::ToHexText(ByteArray(all));
  // 256 pairs of digits plus 255 dashes between them make 767 characters.
  ASSERT_EQ(text.size(), 3u * 256 - 1);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The pair for byte i starts at 3 * i. For i = 171 (0xAB), 'A' is at 513, 'B' at 514 and the
  // dash at 515.
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(text[3 * i], kDigits[i >> 4]);
    EXPECT_EQ(text[3 * i + 1], kDigits[i & 15]);
    // No dash follows the last byte; index 3 * 255 + 2 is 767, already the length of the text.
    if (i != 255) {
      EXPECT_EQ(text[3 * i + 2], '-');
    }
  }
}

// Runs lengths 0 to 40, so each remainder modulo four occurs many times, and builds the expected
// text independently with snprintf.
TEST(ByteArrayHelperToHexTextTest, EveryLengthAroundTheFourByteStep) {
  std::mt19937 random(5);
  for (std::size_t n = 0; n <= 40; ++n) {
    std::vector<std::uint8_t> bytes(n);
    std::string expected;
    for (std::size_t i = 0; i < n; ++i) {
      bytes[i] = static_cast<std::uint8_t>(random());
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
      // Wrapping the pair in std::string makes + join text; between two character pointers it
      // would not compile.
      expected += (i == 0 ? "" : "-") + std::string(pair);
    }
    EXPECT_EQ(ByteArrayHelper::ToHexText(ByteArray(bytes)), expected) << n;
  }
}

}  // namespace ByteDomainTests
