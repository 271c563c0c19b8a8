// Guid: the text forms .NET reads and writes, the byte orders, ordering and
// hashing, and new random GUIDs.
#include "valdra/platform/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>

#include "valdra/platform/FormatException.h"
#include "valdra/platform/reflection/Object.h"

namespace {

using Valdra::Common::Toolkit::Platform::FormatException;
using Valdra::Common::Toolkit::Platform::Guid;

// All sixteen bytes differ, so a byte that is moved, dropped or written twice changes the text.
const Guid Sample = Guid(Guid::Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
                                     0xdd, 0xee, 0xff});

TEST(GuidTest, ParsesTheFormsDotNetTakes) {
  for (const char* text : {"00112233-4455-6677-8899-aabbccddeeff", "00112233445566778899AABBCCDDEEFF",
                           "{00112233-4455-6677-8899-AaBbCcDdEeFf}", "(00112233-4455-6677-8899-aabbccddeeff)",
                           " \t00112233-4455-6677-8899-aabbccddeeff\r\n"}) {
    EXPECT_EQ(Guid::Parse(text), Sample) << text;
  }
  // Apart from the empty text, each has one fault: a digit too few or too many, a moved hyphen,
  // unlike brackets, braces around digits without hyphens, a letter that is not hexadecimal, or
  // spaces for hyphens.
  for (const char* text : {"", "00112233-4455-6677-8899-aabbccddeef", "00112233-4455-6677-8899-aabbccddeeff0",
                           "0011223-34455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeeff)",
                           "{00112233445566778899aabbccddeeff}", "00112233-4455-6677-8899-aabbccddeefg",
                           "00112233 4455 6677 8899 aabbccddeeff"}) {
    EXPECT_THROW(Guid::Parse(text), FormatException) << text;
    // TryParse must refuse the same texts, but by an empty optional instead of an exception.
    EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
  }
}

TEST(GuidTest, WritesLowerCaseInEveryFormat) {
  EXPECT_EQ(Sample.ToString(), "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_EQ(Sample.ToString("N"), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(Sample.ToString("B"), "{00112233-4455-6677-8899-aabbccddeeff}");
  EXPECT_EQ(Sample.ToString("P"), "(00112233-4455-6677-8899-aabbccddeeff)");
  // An unsupported format is an error and does not fall back to the default form.
  EXPECT_THROW(Sample.ToString("X"), FormatException);
  EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(Guid().IsEmpty());
  EXPECT_EQ(Valdra::Common::Toolkit::Platform::Reflection::Object(Sample).ToString(), Sample.ToString());
}

// The groups of 4, 2 and 2 bytes are each reversed, 00 11 22 33 to 33 22 11 00, and the last eight
// bytes keep their order.
TEST(GuidTest, DotNetByteOrderSwapsTheFirstThreeGroups) {
  // What new Guid("00112233-4455-6677-8899-aabbccddeeff").ToByteArray() gives.
  const Guid::Bytes dotNet{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(Sample.ToDotNetBytes(), dotNet);
  EXPECT_EQ(Guid::FromDotNetBytes(dotNet), Sample);
}

TEST(GuidTest, OrdersAsTheTextsSortAndHashesForSets) {
  // The first digit decides, although every later digit would order the pair the other way.
  const Guid low = Guid::Parse("0fffffff-ffff-ffff-ffff-ffffffffffff");
  const Guid high = Guid::Parse("10000000-0000-0000-0000-000000000000");
  EXPECT_LT(low, high);
  EXPECT_LT(Guid(), low);
  EXPECT_NE(low, high);

  // New GUIDs are version 4, RFC 4122 variant, and distinct.
  std::unordered_set<Guid> seen;
  std::set<Guid> sorted;
  for (int i = 0; i < 1000; ++i) {
    const Guid id = Guid::NewGuid();
    // ToBytes follows the text order, so the version is the high half of byte 6. In the .NET order
    // that byte would be at index 7.
    EXPECT_EQ(id.ToBytes()[6] >> 4, 4);
    // The variant is the top two bits, binary 10, so byte 8 lies between 0x80 and 0xbf.
    EXPECT_EQ(id.ToBytes()[8] >> 6, 2);
    EXPECT_TRUE(seen.insert(id).second);
    sorted.insert(id);
  }
  // The empty string sorts before any GUID text, so the first comparison holds. Strictly rising
  // texts over the set's own order show that both orders agree.
  std::string previous;
  for (const Guid& id : sorted) {
    EXPECT_LT(previous, id.ToString());
    previous = id.ToString();
  }
  EXPECT_EQ(std::hash<Guid>()(Sample), std::hash<Guid>()(Guid::Parse(Sample.ToString())));
}

}  // namespace
