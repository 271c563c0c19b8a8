/*
 * Compares two orders while leaving out their ids, then changes a nested name and checks the
 * resulting failure message. Documentation_test compares this whole file with the code block in
 * docs/typeinfo.md, so any edit here, even to a comment, must be made there too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "valdra/assertions/UnitTestingHelper.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/unittesting/AssertFailedException.h"

namespace Shop {
struct Customer {
  std::string Name;
  int Id = 0;
};
struct Order {
  int Id = 0;
  std::shared_ptr<Customer> Buyer;
  std::vector<std::string> Lines;
};
}  // namespace Shop

// One line per class: its bases, then its public properties.
VALDRA_TYPE(Shop::Customer, (), Name, Id)
VALDRA_TYPE(Shop::Order, (), Id, Buyer, Lines)

using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::Platform::UnitTesting::AssertFailedException;
using namespace Valdra::Common::Toolkit::UnitTest;

TEST(ReadmeExample, ComparesOrdersExceptTheirIds) {
  // The two buyers are separate objects with equal contents, so the comparison passes on values,
  // not on pointers.
  Shop::Order expected{1, std::make_shared<Shop::Customer>(Shop::Customer{"Ada", 7}), {"tea", "milk"}};
  Shop::Order actual{2, std::make_shared<Shop::Customer>(Shop::Customer{"Ada", 7}), {"tea", "milk"}};

  IgnoreProperties ignore;
  // Covers the ids 1 and 2 of the orders only; Customer.Id is not excluded.
  ignore.Add(PropertyComparisonExclusion(Type::Of<Shop::Order>(), "Id"));
  UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual, ignore);  // passes

  actual.Buyer->Name = "Bob";
  try {
    UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual, ignore, "cart order");
    FAIL();
  } catch (const AssertFailedException& failure) {
    // The path names the properties walked from the root, and the caller's text follows the colon.
    EXPECT_EQ(failure.Message(),
              "Assert.AreEqual failed. Expected:<Ada>. Actual:<Bob>. Node 'Root.Buyer.Name': cart order");
  }
}
