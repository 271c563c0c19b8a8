/*
 * Fixes the reference behaviour of ByteArray: null is a state apart from empty, copies share bytes
 * and identity, and == compares content.
 */
#include "valdra/bytedomain/ByteArray.h"

#include <gtest/gtest.h>

#include <sstream>

#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;

TEST(ByteArrayTest, NullIsDistinctFromEmpty) {
  const ByteArray null;
  const ByteArray empty = ByteArray::WithLength(0);
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_NE(null, empty);
  EXPECT_EQ(null, ByteArray(nullptr));
  // A default span has no data pointer, yet the array built from it is empty, not null.
  EXPECT_FALSE(ByteArray(std::span<const std::uint8_t>()).IsNull());
}

TEST(ByteArrayTest, CopiesShareTheBytesAndTheIdentity) {
  ByteArray original{1, 2, 3};
  ByteArray copy = original;
  // Writing through the copy must show in the original, which proves shared storage; the
  // separately built array below is equal in content but has another identity.
  copy[0] = 9;
  EXPECT_EQ(original[0], 9);
  EXPECT_TRUE(copy.IsSameObject(original));
  EXPECT_FALSE(ByteArray({9, 2, 3}).IsSameObject(original));
  EXPECT_EQ(ByteArray({9, 2, 3}), original);
}

TEST(ByteArrayTest, BuildsFromTextVectorAndSpan) {
  EXPECT_EQ(ByteArray::FromText("12"), ByteArray({0x31, 0x32}));
  const std::vector<std::uint8_t> bytes{4, 5};
  EXPECT_EQ(ByteArray(bytes), ByteArray({4, 5}));
  EXPECT_EQ(ByteArray(std::span<const std::uint8_t>(bytes)).ToVector(), bytes);
  EXPECT_THROW(ByteArray::WithLength(-1), Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException);
}

TEST(ByteArrayTest, PrintsForTestMessages) {
  std::ostringstream out;
  out << ByteArray{0x0A, 0xFF} << ' ' << ByteArray();
  EXPECT_EQ(out.str(), "[0A FF] null");
}

}  // namespace
