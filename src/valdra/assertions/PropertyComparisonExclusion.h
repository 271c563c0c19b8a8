// PropertyComparisonExclusion: one property that a comparison skips.
//
// Names a property and the type it is skipped on, and whether the exclusion
// applies to that type only or to derived types too. Used through
// IgnoreProperties by UnitTestingHelper::AssertPublicPropertiesEqual.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/assertions/PropertyComparisonExclusionTypeAction.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::UnitTest {

class VALDRA_TOOLKIT_EXPORT PropertyComparisonExclusion {
 public:
  // An exclusion of `propertyName` on objects of exactly `type`.
  PropertyComparisonExclusion(const Platform::Reflection::Type& type, std::string propertyName);
  // An exclusion with the given type action.
  PropertyComparisonExclusion(const Platform::Reflection::Type& type, std::string propertyName,
                              PropertyComparisonExclusionTypeAction typeAction);

  // IgnorePropertyName: the property name, matched ordinally (case-sensitive).
  const std::string& IgnorePropertyName() const noexcept { return ignorePropertyName_; }
  void SetIgnorePropertyName(std::string ignorePropertyName) { ignorePropertyName_ = std::move(ignorePropertyName); }

  const Platform::Reflection::Type& TargetType() const noexcept { return *targetType_; }
  void SetTargetType(const Platform::Reflection::Type& targetType) noexcept { targetType_ = &targetType; }

  PropertyComparisonExclusionTypeAction TypeAction() const noexcept { return typeAction_; }
  void SetTypeAction(PropertyComparisonExclusionTypeAction typeAction) noexcept { typeAction_ = typeAction; }

 private:
  std::string ignorePropertyName_;
  const Platform::Reflection::Type* targetType_;
  PropertyComparisonExclusionTypeAction typeAction_;
};

}  // namespace Valdra::Common::Toolkit::UnitTest
