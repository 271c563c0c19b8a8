/*
 * Registers three small types and then works on them through their type information: it lists an
 * order's properties, finds the type behind a base reference, makes a new object from that type
 * and compares two orders. The registrations stand at global scope, after the types and ahead of
 * the code that asks for them.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "TourSections.h"
#include "valdra/assertions/UnitTestingHelper.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/PropertyInfo.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/unittesting/AssertFailedException.h"

namespace TourShop {

// The inherited constructors let it be made from a message alone, both directly and through
// Activator.
struct NotFoundError : Valdra::Common::Toolkit::Platform::Exception {
  using Exception::Exception;
};

struct Customer {
  std::string Name;
  int Id = 0;
};

struct Order {
  int Id = 0;
  std::shared_ptr<Customer> Buyer;
  std::vector<std::string> Lines;
};

}  // namespace TourShop

VALDRA_TYPE(TourShop::NotFoundError, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(TourShop::Customer, (), Name, Id)
VALDRA_TYPE(TourShop::Order, (), Id, Buyer, Lines)

namespace ValdraTour {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;

void TypeInfoSection() {
  std::cout << "== Type information and the object-graph assertion\n";

  const Type& orderType = Type::Of<TourShop::Order>();
  std::cout << orderType.FullName() << " has the properties:";
  for (const PropertyInfo* property : orderType.GetProperties()) {
    std::cout << " " << property->Name() << " (" << property->PropertyType().FullName() << ")";
  }
  std::cout << "\n";

  const TourShop::NotFoundError error("order 42 not found");
  const Exception& asBase = error;
  std::cout << "The run-time type of an Exception& is " << GetType(asBase).FullName()
            << ", a subclass of Exception: " << std::boolalpha << GetType(asBase).IsSubclassOf(Type::Of<Exception>())
            << "\n";

  // The type comes from the object behind the base reference, and the single string argument fits
  // the constructor that takes a message.
  const Object made = Activator::CreateInstance(GetType(asBase), {std::string("made from a type")});
  std::cout << "Activator made a " << made.GetType().FullName() << " saying \"" << made.As<Exception>().Message()
            << "\"\n";

  // The buyers are separate objects with equal contents, so the orders differ by value only in the
  // second line, milk against honey.
  TourShop::Order expected{1, std::make_shared<TourShop::Customer>(TourShop::Customer{"Ada", 7}), {"tea", "milk"}};
  TourShop::Order actual{1, std::make_shared<TourShop::Customer>(TourShop::Customer{"Ada", 7}), {"tea", "honey"}};
  try {
    UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual);
  } catch (const UnitTesting::AssertFailedException& failure) {
    // The failure is the result on show here, so it is caught and printed and the tour goes on.
    std::cout << "Comparing two orders: " << failure.Message() << "\n";
  }
}

}  // namespace ValdraTour
