// IgnoreProperties: the list of properties a comparison skips.
//
// An ordered, growable list of exclusions: it is a std::vector of shared
// PropertyComparisonExclusion objects, so the vector's own operations add,
// remove and inspect exclusions; Count and Add are there for readers used to
// the .NET list. An element may be null; null elements exclude nothing.
//
//   IgnoreProperties ignore;
//   ignore.Add(PropertyComparisonExclusion(Type::Of<Shop::Order>(), "Id"));
//   ignore.Add(PropertyComparisonExclusion(Type::Of<Shop::Entity>(), "Stamp",
//              PropertyComparisonExclusionTypeAction::MatchTypeAndDerivedTypes));
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "valdra/assertions/PropertyComparisonExclusion.h"

namespace Valdra::Common::Toolkit::UnitTest {

class VALDRA_TOOLKIT_EXPORT IgnoreProperties : public std::vector<std::shared_ptr<PropertyComparisonExclusion>> {
 public:
  IgnoreProperties() = default;
  IgnoreProperties(std::initializer_list<PropertyComparisonExclusion> exclusions);

  // Count: the number of elements (null ones included).
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(size()); }

  // Add: appends an exclusion (a copy), or a shared one, which may be null.
  void Add(PropertyComparisonExclusion exclusion);
  void Add(std::shared_ptr<PropertyComparisonExclusion> exclusion);

  // IgnoreProperty: whether some exclusion matches the property
  // `propertyName` of objects whose run-time type is `type`: one whose name
  // equals `propertyName` (ordinal) and whose TargetType is `type` itself
  // (MatchExactType) or `type` or one of its base classes
  // (MatchTypeAndDerivedTypes); an exclusion with any other type action
  // never matches. Scans from the front; null elements are skipped.
  // Runtime cost O(exclusions x depth of the hierarchy).
  bool IgnoreProperty(const Platform::Reflection::Type& type, std::string_view propertyName) const;
};

}  // namespace Valdra::Common::Toolkit::UnitTest
