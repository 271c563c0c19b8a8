/*
 * Answers whether a property is skipped by trying the exclusions from the front and stopping at
 * the first match.
 */
#include "valdra/assertions/IgnoreProperties.h"

namespace Valdra::Common::Toolkit::UnitTest {
namespace {

bool Matches(const PropertyComparisonExclusion& exclusion, const Platform::Reflection::Type& type,
             std::string_view propertyName) {
  // The name is compared first, so the type chain is climbed only for exclusions that name this
  // property.
  if (exclusion.IgnorePropertyName() != propertyName) return false;
  switch (exclusion.TypeAction()) {
    case PropertyComparisonExclusionTypeAction::MatchExactType:
      return &exclusion.TargetType() == &type;
    case PropertyComparisonExclusionTypeAction::MatchTypeAndDerivedTypes:
      // Starts at the type itself, then climbs BaseType until null. With TargetType Entity and an
      // Order derived directly from it, the second step matches. Types are compared by address,
      // not by name.
      for (const Platform::Reflection::Type* candidate = &type; candidate != nullptr;
           candidate = candidate->BaseType()) {
        if (candidate == &exclusion.TargetType()) return true;
      }
      return false;
  }
  return false;
}

}  // namespace

IgnoreProperties::IgnoreProperties(std::initializer_list<PropertyComparisonExclusion> exclusions) {
  for (const PropertyComparisonExclusion& exclusion : exclusions) Add(exclusion);
}

void IgnoreProperties::Add(PropertyComparisonExclusion exclusion) {
  // The list owns a new object here, so later changes to the caller's exclusion do not reach it;
  // the shared overload keeps the caller's object.
  push_back(std::make_shared<PropertyComparisonExclusion>(std::move(exclusion)));
}

void IgnoreProperties::Add(std::shared_ptr<PropertyComparisonExclusion> exclusion) { push_back(std::move(exclusion)); }

bool IgnoreProperties::IgnoreProperty(const Platform::Reflection::Type& type, std::string_view propertyName) const {
  for (const auto& exclusion : *this) {
    if (exclusion != nullptr && Matches(*exclusion, type, propertyName)) return true;
  }
  return false;
}

}  // namespace Valdra::Common::Toolkit::UnitTest
