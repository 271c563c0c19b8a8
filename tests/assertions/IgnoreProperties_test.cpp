/*
 * Tests the exclusions that tell the object-graph comparison which properties to leave out. An
 * exclusion pairs a type and a property name with an action that decides whether derived types
 * match too, and IgnoreProperties is the list that is asked about a given type and name. The tests
 * cover a single exclusion's defaults and setters, then a table of questions put to a list with
 * one exclusion, and last a list of several entries, one of them null.
 */
#include "valdra/assertions/IgnoreProperties.h"

#include <gtest/gtest.h>

#include "ShopModel.h"

namespace IgnorePropertiesTests {

using AssertionModel::Animal;
using AssertionModel::Dog;
using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::UnitTest::IgnoreProperties;
using Valdra::Common::Toolkit::UnitTest::PropertyComparisonExclusion;
using Valdra::Common::Toolkit::UnitTest::PropertyComparisonExclusionTypeAction;

TEST(PropertyComparisonExclusionTest, DefaultsToTheExactType) {
  PropertyComparisonExclusion exclusion(Type::Of<Animal>(), "Id");
  // Compares addresses: the exclusion must refer to the very descriptor that Type::Of returns, not
  // to a copy.
  EXPECT_EQ(&exclusion.TargetType(), &Type::Of<Animal>());
  EXPECT_EQ(exclusion.IgnorePropertyName(), "Id");
  EXPECT_EQ(exclusion.TypeAction(), PropertyComparisonExclusionTypeAction::MatchExactType);
  exclusion.SetTargetType(Type::Of<Dog>());
  exclusion.SetIgnorePropertyName("Name");
  exclusion.SetTypeAction(PropertyComparisonExclusionTypeAction::MatchTypeAndDerivedTypes);
  EXPECT_EQ(&exclusion.TargetType(), &Type::Of<Dog>());
  EXPECT_EQ(exclusion.IgnorePropertyName(), "Name");
  // Pins the number behind the enumerator, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(exclusion.TypeAction()), 1);
}

struct MatchCase {
  const char* label;
  PropertyComparisonExclusionTypeAction action;
  // A function rather than a descriptor, so Type::Of runs in the test body and not while the
  // parameter table is built.
  const Type& (*asked)();
  const char* property;
  bool ignored;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a parameter instead
// of its raw bytes.
std::ostream& operator<<(std::ostream& out, const MatchCase& matchCase) { return out << matchCase.label; }

class IgnorePropertyTest : public testing::TestWithParam<MatchCase> {};

// An exclusion of Animal.Id, asked about various (type, property) pairs.
TEST_P(IgnorePropertyTest, MatchesByTypeActionAndOrdinalName) {
  const MatchCase& c = GetParam();
  IgnoreProperties ignore;
  ignore.Add(PropertyComparisonExclusion(Type::Of<Animal>(), "Id", c.action));
  EXPECT_EQ(ignore.IgnoreProperty(c.asked(), c.property), c.ignored);
}

constexpr auto kExact = PropertyComparisonExclusionTypeAction::MatchExactType;
constexpr auto kDerived = PropertyComparisonExclusionTypeAction::MatchTypeAndDerivedTypes;
const Type& AnimalType() { return Type::Of<Animal>(); }
const Type& DogType() { return Type::Of<Dog>(); }
const Type& IntType() { return Type::Of<int>(); }

// The exclusion stays Animal.Id in each row. Asking about Dog.Id shows what the action changes:
// false for kExact, true for kDerived. The value 2 names no known action and must match nothing,
// even on the exact type and name.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnorePropertyTest,
    testing::Values(MatchCase{"exact on the type", kExact, AnimalType, "Id", true},
                    MatchCase{"exact on a derived type", kExact, DogType, "Id", false},
                    MatchCase{"derived on the type", kDerived, AnimalType, "Id", true},
                    MatchCase{"derived on a derived type", kDerived, DogType, "Id", true},
                    MatchCase{"derived on an unrelated type", kDerived, IntType, "Id", false},
                    MatchCase{"other name", kDerived, DogType, "Name", false},
                    MatchCase{"name differing in case", kExact, AnimalType, "id", false},
                    MatchCase{"unknown action", static_cast<PropertyComparisonExclusionTypeAction>(2), AnimalType,
                              "Id", false}));

TEST(IgnorePropertiesTest, IsAListThatSkipsNullElements) {
  IgnoreProperties ignore;
  EXPECT_EQ(ignore.Count(), 0);
  EXPECT_FALSE(ignore.IgnoreProperty(Type::Of<Animal>(), "Id")) << "an empty list matches nothing";
  // The null entry comes first, so both successful lookups below must pass over it; it still
  // counts towards the 3.
  ignore.Add(nullptr);
  ignore.push_back(std::make_shared<PropertyComparisonExclusion>(Type::Of<Dog>(), "GoodBoy"));
  ignore.Add(PropertyComparisonExclusion(Type::Of<Animal>(), "Id"));
  EXPECT_EQ(ignore.Count(), 3);
  EXPECT_TRUE(ignore.IgnoreProperty(Type::Of<Animal>(), "Id"));
  EXPECT_TRUE(ignore.IgnoreProperty(Type::Of<Dog>(), "GoodBoy"));
  // Index 2 is the Animal.Id exclusion, after the null at 0 and Dog.GoodBoy at 1.
  ignore.erase(ignore.begin() + 2);
  EXPECT_FALSE(ignore.IgnoreProperty(Type::Of<Animal>(), "Id"));
}

}  // namespace IgnorePropertiesTests
