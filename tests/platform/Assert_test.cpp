/*
 * Checks the assertion helpers of the unit-testing library through the exact text of their
 * failures. Most cases pass a lambda holding one assertion to a helper that turns the outcome into
 * a string, which is compared with the full expected message. The last case looks at the exception
 * type itself, by reflection and by catching it as its base.
 */
#include "valdra/platform/unittesting/Assert.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "valdra/platform/unittesting/AssertFailedException.h"

namespace AssertTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using UnitTesting::Assert;
using UnitTesting::AssertFailedException;

// Returns the failure's message, or an empty string when the assertion passes. Another exception
// type is not caught here and reaches GoogleTest.
template <class F>
std::string Failure(F&& assertion) {
  try {
    assertion();
  } catch (const AssertFailedException& failure) {
    // Checked on each caught failure, so every expected failure below also requires an absent
    // stack trace.
    EXPECT_FALSE(failure.StackTrace().has_value());
    return failure.Message();
  }
  return "";
}

TEST(AssertTest, AreEqualUsesTheValuesOwnEquality) {
  EXPECT_EQ(Failure([] { Assert::AreEqual(3, 3, "m"); }), "");
  EXPECT_EQ(Failure([] { Assert::AreEqual(nullptr, nullptr); }), "") << "two nulls are equal";
  EXPECT_EQ(Failure([] { Assert::AreEqual(std::string("a"), std::string("a")); }), "");
  EXPECT_EQ(Failure([] { Assert::AreEqual(3, 4, "the count"); }),
            "Assert.AreEqual failed. Expected:<3>. Actual:<4>. the count");
  // Equal digits of different types do not match, and the message then adds the type names to tell
  // the two apart.
  EXPECT_EQ(Failure([] { Assert::AreEqual(3, 3L); }),
            "Assert.AreEqual failed. Expected:<3 (int)>. Actual:<3 (long)>.");
  EXPECT_EQ(Failure([] { Assert::AreEqual(nullptr, "text"); }), "Assert.AreEqual failed. Expected:<(null)>. Actual:<text>.");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Failure([&] { Assert::AreEqual(nan, nan); }), "") << "NaN equals NaN, as in .NET";
  EXPECT_EQ(Failure([&] { Assert::AreEqual(nan, 1.5); }), "Assert.AreEqual failed. Expected:<nan>. Actual:<1.5>.");
}

TEST(AssertTest, AreSameComparesIdentity) {
  const std::string one = "x";
  const std::string other = "x";
  EXPECT_EQ(Failure([&] { Assert::AreSame(one, one); }), "");
  EXPECT_EQ(Failure([&] { Assert::AreSame(one, other, "same text, other object"); }),
            "Assert.AreSame failed. same text, other object");
  const auto shared = std::make_shared<int>(1);
  // A shared pointer and its raw pointer count as the same because both lead to one object.
  EXPECT_EQ(Failure([&] { Assert::AreSame(shared, shared.get()); }), "");
}

TEST(AssertTest, IsTrueIsFalseAndFail) {
  EXPECT_EQ(Failure([] { Assert::IsTrue(true); }), "");
  EXPECT_EQ(Failure([] { Assert::IsTrue(false, "why"); }), "Assert.IsTrue failed. why");
  EXPECT_EQ(Failure([] { Assert::IsFalse(false); }), "");
  EXPECT_EQ(Failure([] { Assert::IsFalse(true); }), "Assert.IsFalse failed.");
  EXPECT_EQ(Failure([] { Assert::Fail("stop"); }), "Assert.Fail failed. stop");
}

TEST(AssertTest, TheFailureIsAPlatformException) {
  EXPECT_TRUE(Type::Of<AssertFailedException>().IsSubclassOf(Type::Of<Exception>()));
  EXPECT_THROW(Assert::IsTrue(false), Exception);
}

}  // namespace AssertTests
