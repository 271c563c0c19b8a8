// The object-graph assertion shows a differing enum value by the name its
// declaration gives it, as .NET prints an enum; a value without a declared
// name stays its number.
#include <gtest/gtest.h>

#include <string>

#include "valdra/assertions/UnitTestingHelper.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/unittesting/AssertFailedException.h"

namespace EnumNames {
// The second test case needs 7 to stay without an enumerator here.
enum class Position { Open = 1, Closed = 2 };
struct Valve {
  std::string Tag;
  Position State = Position::Open;
};
}  // namespace EnumNames

// The names in the failure messages come from these strings; a value not listed here is printed as
// its number.
VALDRA_TYPE_DECLARATION(EnumNames::Position, type) {
  type.EnumMember("Open", EnumNames::Position::Open).EnumMember("Closed", EnumNames::Position::Closed);
}
VALDRA_TYPE(EnumNames::Valve, (), Tag, State)

namespace {

using Valdra::Common::Toolkit::Platform::Reflection::Object;
using Valdra::Common::Toolkit::Platform::UnitTesting::AssertFailedException;
using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;

TEST(EnumNames, ADifferingEnumMemberIsShownByItsDeclaredNames) {
  struct Case {
    EnumNames::Position actual;
    const char* message;
  };
  // Both rows expect Open, so only the actual side varies: Closed has a declared name, while 7 has
  // none and must appear as <7>. The cast is well defined because the enum's underlying type is
  // int.
  const Case cases[] = {
      {EnumNames::Position::Closed, "Assert.AreEqual failed. Expected:<Open>. Actual:<Closed>. Node 'Root.State'"},
      {static_cast<EnumNames::Position>(7), "Assert.AreEqual failed. Expected:<Open>. Actual:<7>. Node 'Root.State'"},
  };
  for (const Case& c : cases) {
    const EnumNames::Valve expected{"V1", EnumNames::Position::Open};
    const EnumNames::Valve actual{"V1", c.actual};
    try {
      UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual);
      // Reached only when the comparison wrongly succeeds. ADD_FAILURE does not return, so the
      // remaining case still runs.
      ADD_FAILURE() << "passed";
    } catch (const AssertFailedException& failure) {
      EXPECT_EQ(failure.Message(), c.message);
    }
  }
  // Checks the name on a boxed value directly, without the comparison.
  EXPECT_EQ(Object(EnumNames::Position::Closed).ToString(), "Closed");
}

}  // namespace
