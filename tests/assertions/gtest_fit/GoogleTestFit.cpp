// A GoogleTest test whose graphs differ: the test fails, and GoogleTest
// prints the assertion's message. Run by CTest, which checks the output.
#include <gtest/gtest.h>

#include "../ShopModel.h"
#include "valdra/assertions/UnitTestingHelper.h"

namespace {

using AssertionModel::Customer;
using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;

TEST(GoogleTestFit, AFailedComparisonFailsTheTestWithItsMessage) {
  const Customer expected{"Ann", 1};
  const Customer actual{"Bea", 1};
  UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual, "customers differ");
}

TEST(GoogleTestFit, InsideExpectNoThrow) {
  const Customer expected{"Ann", 1};
  const Customer actual{"Ann", 2};
  EXPECT_NO_THROW(UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual));
}

}  // namespace
